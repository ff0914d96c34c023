#pragma once

#include <string>

#include "Json.h"

// What the extension answered to a command: a result, the browser's refusal, or nothing
// in time.
struct CommandReply {
  Json result;
  std::string refusal;
  bool timedOut = false;

  bool Succeeded() const { return !timedOut && refusal.empty(); }
};
