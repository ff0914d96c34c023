#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "CommandReply.h"
#include "FrameReader.h"
#include "HostLoop.h"
#include "Json.h"

// Commands to the extension and their answers: each command gets an id of its own, its
// answer is matched back by that id, and a command the browser does not answer in time
// is answered with a time-out. The extension sends {"reply": id, "result": ...} or
// {"reply": id, "error": "the browser's text"}; a reply whose id the host never gave (or
// not an integer at all) is dropped with a line on the error stream.
class CommandChannel {
 public:
  // How long a command waits for the extension: a call from Kafran must be answered
  // within its five seconds, whatever the browser does.
  static constexpr int kAnswerMilliseconds = 4000;

  using Answered = std::function<void(const CommandReply& reply)>;
  // Writes one framed message to the browser without waiting; false with the reason.
  using Writer = std::function<bool(std::string frame, std::string* error)>;

  CommandChannel(HostLoop& loop, Writer write);
  ~CommandChannel();

  CommandChannel(const CommandChannel&) = delete;
  CommandChannel& operator=(const CommandChannel&) = delete;

  // Sends {"id": n, "command": command, ...arguments}; answered is called once, with the
  // result, the browser's refusal or, after the time given, a time-out. A command that
  // cannot be sent is refused at once.
  void Send(std::string_view command, Json arguments, Answered answered,
            int timeoutMilliseconds = kAnswerMilliseconds);
  // Takes a message that carries "reply".
  void TakeReply(const Json& message);

 private:
  void Finish(std::int64_t id, const CommandReply& reply);

  HostLoop& loop_;
  Writer write_;
  std::int64_t lastId_ = 0;
  std::unordered_map<std::int64_t, Answered> pending_;
  // Time-outs that fire after the channel is gone find this false.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
