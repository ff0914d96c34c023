#include "NoPlacement.h"

#include <utility>

#include "PlacementErrors.h"

NoPlacement::NoPlacement(QString reason) : reason_(std::move(reason)) {}

void NoPlacement::ReadFrame(int /*windowId*/, Answered answered) {
  answered({std::nullopt, QLatin1String(kNoPlacementError), reason_});
}

void NoPlacement::WriteFrame(int /*windowId*/, const Frame& /*frame*/, Answered answered) {
  answered({std::nullopt, QLatin1String(kNoPlacementError), reason_});
}
