#pragma once

#include <string>
#include <vector>

#include "Json.h"

// What a host does with Kafran's calls to a browser window, as one table that both hosts'
// tests drive: the Linux host's over the session bus, kafran-host.exe's through the
// Running Object Table. Each case starts a fresh host, sends the listing, then takes its
// steps in order. A step sends an event, then makes a call to a window (or goes on with
// the call still pending), then plays the extension's part (the command it expects, and
// its answer, its refusal or silence), then checks how the call ended. Texts are JSON; a
// command matches when it has every member given. Events reach a host on another road than
// calls: a driver reads a value again until it shows (a bounded wait).
struct HostCall {
  // None: no new call. Close posts the close message to the window's handle.
  enum class Kind { None, Get, Set, Navigate, Close };
  Kind kind = Kind::None;
  // The window, counted from 1 in the order the browser created them.
  int window = 1;
  // The property read or written; for Navigate the address.
  std::string member;
  int value = 0;
};

struct HostStep {
  // Pending: the call goes on into the next step.
  enum class Outcome { Value, Done, Refused, TimedOut, NotSupported, Gone, Pending };
  // An event the extension sends first, or empty.
  std::string event;
  HostCall call;
  // The command the extension receives, or empty for none.
  std::string command;
  // The extension's answer: a result, or (when refused) the browser's text; neither for
  // silence.
  std::string result;
  std::string refusal;
  Outcome outcome = Outcome::Pending;
  // For Value the value read (numbers in decimal); for a failure, how its Polish text
  // starts.
  std::string expected;
};

struct HostCase {
  const char* name;
  std::vector<HostStep> steps;
};

// Two windows, 4 (tabs 40, active, and 41) and 9 (tab 90), listed out of their order.
extern const char* const kHostCaseListing;

const std::vector<HostCase>& HostCases();

// Whether the command has every member the expected JSON text gives, objects within it
// alike.
bool CommandMatches(const std::string& expected, const Json& command);
