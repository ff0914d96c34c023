/*
 * Answers reads and writes at once, inside the call itself, with the failure Refusal builds from
 * the stored reason, whatever window id is given.
 */
#include "NoPlacement.h"

#include <utility>

#include "BusProtocol.h"

NoPlacement::NoPlacement(QString reason) : reason_(std::move(reason)) {}

std::optional<FramePlacement::Answer> NoPlacement::Refusal() const {
  return Answer{std::nullopt, QLatin1String(kBrowserErrorNoPlacement), reason_};
}

void NoPlacement::ReadFrame(int /*windowId*/, Answered answered) {
  answered(*Refusal());
}

void NoPlacement::WriteFrame(int /*windowId*/, const Frame& /*frame*/, Answered answered) {
  answered(*Refusal());
}
