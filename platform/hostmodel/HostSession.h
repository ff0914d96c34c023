#pragma once

#include <functional>
#include <string>

#include "BrowserModel.h"
#include "CommandChannel.h"
#include "HostLoop.h"
#include "Json.h"

// A host's whole conversation with the extension, whatever shows the windows to Kafran:
// messages from the browser go to the model (events) or the command channel (answers).
class HostSession {
 public:
  // A new window may take longer: a launcher waits for it, not Kafran.
  static constexpr int kOpenWindowMilliseconds = 25000;

  HostSession(HostLoop& loop, CommandChannel::Writer write, BrowserModel::Listener listener);

  // Takes one message from the browser, a JSON object.
  void Receive(const Json& message);

  // Opens a new browser window at the address; opened is called once, after the window
  // has joined, or with the reason (in Polish) it did not open.
  void OpenWindow(const std::string& address,
                  std::function<void(bool opened, const std::string& reason)> done);

  BrowserModel& Model() { return model_; }
  const BrowserModel& Model() const { return model_; }
  CommandChannel& Commands() { return commands_; }

 private:
  BrowserModel model_;
  CommandChannel commands_;
};
