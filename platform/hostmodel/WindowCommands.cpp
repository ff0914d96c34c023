#include "WindowCommands.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "BrowserRefusals.h"

namespace {

// An address in an error leaves room for the browser's reason.
constexpr std::size_t kLongestAddressShown = 80;
// The browser's text cut so that a message box holds the whole sentence.
constexpr std::size_t kLongestText = 200;

// At most the given number of bytes of UTF-8 text, never splitting a character, on one
// line, with "…" where it was cut.
std::string Shortened(const std::string& text, std::size_t longest = kLongestText) {
  std::string kept = text;
  bool cut = false;
  if (kept.size() > longest) {
    std::size_t end = longest;
    // kept[end] is the first byte to go; if it continues a character, the cut would split that
    // character, so end moves back to its lead byte. With longest 80 and "ą" in bytes 79 and 80,
    // end becomes 79 and the whole letter goes.
    while (end > 0 && (static_cast<unsigned char>(kept[end]) & 0xC0U) == 0x80U) {
      --end;
    }
    kept.resize(end);
    cut = true;
  }
  for (char& c : kept) {
    // Without the cast, a signed char would make every byte of a Polish letter negative, and so a
    // space.
    if (static_cast<unsigned char>(c) < 0x20) {
      c = ' ';
    }
  }
  return cut ? kept + "…" : kept;
}

Json BoundsObject(const WindowCommands::Rectangle& frame) {
  return Json{
      {"left", frame.left}, {"top", frame.top}, {"width", frame.width}, {"height", frame.height}};
}

}  // namespace

WindowCommands::WindowCommands(HostSession& session, HostLoop& loop, int windowId,
                               std::string browserTitle)
    : session_(session),
      loop_(loop),
      windowId_(windowId),
      browserTitle_(std::move(browserTitle)),
      writing_(
          {.read =
               [this](const FrameWriting<Outcome>::FrameRead& read) {
                 ReadFrameNow([read](const Outcome& outcome, const Rectangle& frame) {
                   read(outcome.kind == Outcome::Kind::Done ? std::nullopt
                                                            : std::optional<Outcome>(outcome),
                        frame);
                 });
               },
           .send = [this](const Rectangle& asked,
                          const FrameWriting<Outcome>::Done& done) { SendBounds(asked, done); },
           .after = [this](
                        int milliseconds,
                        std::function<void()> run) { loop_.After(milliseconds, std::move(run)); },
           .now = [this] { return loop_.Now(); }}) {}

WindowCommands::~WindowCommands() {
  *alive_ = false;
  // Reads still waiting are answered: the window is gone.
  for (const FrameRead& waiting : std::exchange(frameWaiting_, {})) {
    waiting(Gone(), Rectangle{});
  }
}

WindowCommands::Outcome WindowCommands::Gone() {
  return {Outcome::Kind::Gone, "Okna już nie ma."};
}

WindowCommands::Outcome WindowCommands::Failure(const std::string& doing,
                                                const CommandReply& reply) const {
  if (reply.timedOut) {
    return {Outcome::Kind::TimedOut, browserTitle_ + " nie odpowiedział w czasie."};
  }
  // A refusal the browser gives in English that a person meets says in Polish what the
  // browser allows, as on every host.
  const std::optional<std::string> polish = RefusalInPolish(reply.refusal);
  return {Outcome::Kind::Refused,
          Shortened(browserTitle_ + " " + doing + ": " + polish.value_or(reply.refusal))};
}

// The extension reads the window again after the window manager has had its say, and puts
// right a window the browser left a few pixels off; a browser that answers with the window
// at another place put it there itself, and that is its refusal.
void WindowCommands::SendBounds(const Rectangle& asked, const FrameWriting<Outcome>::Done& done) {
  frame_.reset();
  session_.Commands().Send(
      "setBounds", Json{{"windowId", windowId_}, {"bounds", BoundsObject(asked)}},
      [this, alive = alive_, asked, done](const CommandReply& reply) {
        if (!*alive) {
          return;
        }
        frame_.reset();
        if (!reply.Succeeded()) {
          done(Failure("nie ustawił okna", reply));
          return;
        }
        const Json& window = reply.result;
        // A window the browser has not yet moved (one it opened a moment ago) is still
        // settling, and the extension watches it.
        if (!window["settling"].BoolOr(false)) {
          if (const std::optional<std::string> moved = MovedInPolishUtf8(
                  {asked.left, asked.top},
                  {window["left"].IntOr(asked.left), window["top"].IntOr(asked.top)})) {
            done(Outcome{Outcome::Kind::Refused, browserTitle_ + " nie ustawił okna: " + *moved});
            return;
          }
        }
        done(std::nullopt);
      });
}

void WindowCommands::AfterWrites(bool answered, const Finished& refused, std::function<void()> go) {
  writing_.BeforeOtherCall(answered, [alive = alive_, refused,
                                      go = std::move(go)](const std::optional<Outcome>& refusal) {
    if (!*alive) {
      return;
    }
    if (refusal) {
      refused(*refusal);
    } else {
      go();
    }
  });
}

void WindowCommands::ReadAddress(const AddressRead& done) {
  AfterWrites(
      true, [done](const Outcome& refusal) { done(refusal, {}); },
      [this, done] { done(Outcome{}, session_.Model().AddressOf(windowId_)); });
}

void WindowCommands::ReadFrame(const FrameRead& done) {
  AfterWrites(
      true, [done](const Outcome& refusal) { done(refusal, {}); },
      [this, done] { ReadFrameNow(done); });
}

void WindowCommands::ReadFrameNow(FrameRead done) {
  if (frame_ && loop_.Now() - frameTakenAt_ < kBoundsLifetimeMilliseconds) {
    done(Outcome{}, *frame_);
    return;
  }
  frameWaiting_.push_back(std::move(done));
  if (frameWaiting_.size() > 1) {
    return;  // one is on its way already
  }
  session_.Commands().Send("getWindow", Json{{"windowId", windowId_}},
                           [this, alive = alive_](const CommandReply& reply) {
                             if (!*alive) {
                               return;
                             }
                             Rectangle frame;
                             Outcome outcome;
                             if (reply.Succeeded()) {
                               const Json& window = reply.result;
                               frame = {window["left"].IntOr(0), window["top"].IntOr(0),
                                        window["width"].IntOr(0), window["height"].IntOr(0)};
                               frame_ = frame;
                               frameTakenAt_ = loop_.Now();
                               session_.Model().TakeWindowReport(window);
                             } else if (reply.timedOut) {
                               outcome = Failure("nie podał położenia okna", reply);
                             } else {
                               // The browser knows no such window: it closed before its removal
                               // came.
                               outcome = Gone();
                             }
                             for (const FrameRead& waiting : std::exchange(frameWaiting_, {})) {
                               waiting(outcome, frame);
                             }
                             if (outcome.kind == Outcome::Kind::Gone) {
                               // This object ends here when the host drops its windows with the
                               // model's.
                               session_.Model().Forget(windowId_);
                             }
                           });
}

void WindowCommands::WriteSide(Side side, int value, const Finished& done) {
  writing_.Write(side, value, [done](const std::optional<Outcome>& failure) {
    done(failure.value_or(Outcome{}));
  });
}

void WindowCommands::Navigate(const std::string& address, const Finished& done) {
  AfterWrites(true, done, [this, address, done] { NavigateNow(address, done); });
}

void WindowCommands::NavigateNow(const std::string& address, const Finished& done) {
  const std::optional<int> tab = session_.Model().ActiveTabOf(windowId_);
  if (!tab) {
    done({Outcome::Kind::Refused, "Okno nie ma karty."});
    return;
  }
  const int tabId = *tab;
  session_.Commands().Send(
      "navigate", Json{{"tabId", tabId}, {"url", address}},
      [this, &session = session_, alive = alive_, tabId, address, done](const CommandReply& reply) {
        if (reply.Succeeded()) {
          session.Model().NavigatingTo(tabId, address);
          done(Outcome{});
        } else if (!*alive) {
          done(Gone());
        } else {
          done(Failure("nie otworzył adresu " + Shortened(address, kLongestAddressShown), reply));
        }
      });
}

void WindowCommands::Close() {
  AfterWrites(false, {}, [this] { CloseNow(); });
}

void WindowCommands::CloseNow() {
  session_.Commands().Send("closeWindow", Json{{"windowId", windowId_}},
                           [title = browserTitle_](const CommandReply& reply) {
                             if (!reply.Succeeded()) {
                               std::fprintf(stderr, "kafran-host: %s did not close a window: %s\n",
                                            title.c_str(),
                                            reply.timedOut ? "no answer" : reply.refusal.c_str());
                             }
                           });
}
