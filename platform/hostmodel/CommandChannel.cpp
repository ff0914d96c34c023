/*
 * Pairs commands with their answers through pending_, keyed by id. Send frames and writes the
 * command, then stores its handler and starts a time-out; the reply or the time-out, whichever
 * comes first, takes the handler out through Finish, and the later one finds nothing.
 */
#include "CommandChannel.h"

#include <cstdio>
#include <utility>

namespace {

// Ids are counted from 1 and stay exact as the extension's JavaScript numbers.
constexpr std::int64_t kHighestId = std::int64_t{1} << 53;

}  // namespace

CommandChannel::CommandChannel(HostLoop& loop, Writer write)
    : loop_(loop), write_(std::move(write)) {}

CommandChannel::~CommandChannel() {
  *alive_ = false;
}

void CommandChannel::Send(std::string_view command, Json arguments, Answered answered,
                          int timeoutMilliseconds) {
  const std::int64_t id = ++lastId_;
  // Set on top of the caller's arguments, so an "id" or "command" among them is replaced.
  arguments.Set("id", id);
  arguments.Set("command", std::string(command));
  std::string error;
  std::optional<std::string> frame = FrameReader::Frame(arguments, &error);
  if (!frame || !write_(std::move(*frame), &error)) {
    answered({Json(), error, false});
    return;
  }
  pending_.emplace(id, std::move(answered));
  loop_.After(timeoutMilliseconds, [this, alive = alive_, id] {
    if (*alive) {
      Finish(id, {Json(), std::string(), true});
    }
  });
}

void CommandChannel::TakeReply(const Json& message) {
  const std::optional<std::int64_t> id = message["reply"].Integer(1, kHighestId);
  // An id above lastId_ was never given. One that is already settled passes here, and Finish drops
  // it quietly.
  if (!id || *id > lastId_) {
    std::fprintf(stderr, "kafran-host: an answer to no command of the host's was skipped\n");
    return;
  }
  if (message.Has("error")) {
    const std::string& text = message["error"].StringOr();
    // An empty refusal would count as success in Succeeded().
    Finish(*id, {Json(), text.empty() ? std::string("?") : text, false});
  } else {
    Finish(*id, {message["result"], std::string(), false});
  }
}

void CommandChannel::Finish(std::int64_t id, const CommandReply& reply) {
  const auto found = pending_.find(id);
  if (found == pending_.end()) {
    return;  // answered already, or late
  }
  // Taken out before the call, so a handler may send another command and change pending_.
  const Answered answered = std::move(found->second);
  pending_.erase(found);
  answered(reply);
}
