/*
 * Routes each browser message to the command channel or the model, and uses both to open a window.
 * A message with "reply" counts as an answer even if it also carries "event".
 */
#include "HostSession.h"

#include <cstdio>
#include <utility>

HostSession::HostSession(HostLoop& loop, CommandChannel::Writer write,
                         BrowserModel::Listener listener)
    : model_(loop, std::move(listener)), commands_(loop, std::move(write)) {}

void HostSession::Receive(const Json& message) {
  if (message.Has("reply")) {
    commands_.TakeReply(message);
  } else if (message["event"].IsString()) {
    model_.TakeEvent(message["event"].StringOr(), message);
  } else {
    std::fprintf(stderr,
                 "kafran-host: a message from the browser that is neither an event nor an "
                 "answer was skipped\n");
  }
}

void HostSession::OpenWindow(const std::string& address,
                             std::function<void(bool opened, const std::string& reason)> done) {
  commands_.Send(
      "createWindow", Json{{"url", address}},
      [this, done = std::move(done)](const CommandReply& reply) {
        if (!reply.Succeeded()) {
          done(false, reply.timedOut ? std::string("nie odpowiedział w czasie") : reply.refusal);
          return;
        }
        // Added before done runs, so the caller finds the window in the model. The browser may
        // also announce it with windowCreated; whichever comes first, it joins once.
        model_.AddWindow(reply.result);
        done(true, std::string());
      },
      kOpenWindowMilliseconds);
}
