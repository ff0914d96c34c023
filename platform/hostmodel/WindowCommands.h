#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FrameRectangle.h"
#include "FrameWriting.h"
#include "HostLoop.h"
#include "HostSession.h"

// What Kafran asks of one browser window, as commands to the extension, for a host that
// shows windows without the bus (the Windows host). Reads of the frame share one answer
// for kBoundsLifetimeMilliseconds (a listing asks for four sides in a row); writes of the
// frame, one edge a call, go to the browser as one rectangle, by the rule every host
// follows (FrameWriting.h). Every call is answered once: with the browser's answer, its
// refusal, a time-out, or "gone" when the browser no longer knows the window.
class WindowCommands {
 public:
  static constexpr int kBoundsLifetimeMilliseconds = 200;

  using Rectangle = FrameRectangle;
  using Side = FrameEdge;
  struct Outcome {
    enum class Kind { Done, Gone, TimedOut, Refused };
    Kind kind = Kind::Done;
    // For a failure, the Polish sentence Kafran shows.
    std::string text;
  };
  using Finished = std::function<void(const Outcome& outcome)>;
  using FrameRead = std::function<void(const Outcome& outcome, const Rectangle& frame)>;
  using AddressRead = std::function<void(const Outcome& outcome, const std::string& address)>;

  // The window windowId of the session's browser, named browserTitle in the texts.
  WindowCommands(HostSession& session, HostLoop& loop, int windowId, std::string browserTitle);
  ~WindowCommands();

  WindowCommands(const WindowCommands&) = delete;
  WindowCommands& operator=(const WindowCommands&) = delete;

  int WindowId() const { return windowId_; }
  void ReadAddress(const AddressRead& done);
  void ReadFrame(const FrameRead& done);
  void WriteSide(Side side, int value, const Finished& done);
  void Navigate(const std::string& address, const Finished& done);
  // Asks the browser to close the window; a refusal goes to the error stream, since the
  // close message has no answer.
  void Close();

  // The outcome "the window is gone", for a caller who finds no window.
  static Outcome Gone();

 private:
  // Runs a call other than a write of a side once the sides gathered have gone, unless it
  // must answer their refusal instead.
  void AfterWrites(bool answered, const Finished& refused, std::function<void()> go);
  void ReadFrameNow(FrameRead done);
  void SendBounds(const Rectangle& asked, const FrameWriting<Outcome>::Done& done);
  void NavigateNow(const std::string& address, const Finished& done);
  void CloseNow();
  Outcome Failure(const std::string& doing, const CommandReply& reply) const;

  HostSession& session_;
  HostLoop& loop_;
  int windowId_;
  std::string browserTitle_;
  std::optional<Rectangle> frame_;
  std::uint64_t frameTakenAt_ = 0;
  std::vector<FrameRead> frameWaiting_;
  FrameWriting<Outcome> writing_;
  // Answers that come after the window is gone find this false.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
