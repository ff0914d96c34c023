#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "Frame.h"

// Where a browser window's frame stands and how it is moved, when the browser's own
// windows API cannot say (a Wayland session, where no client may place its windows). The
// host asks this for the frame of one of its browser's windows, by the browser's window
// id; the extension keeps everything else.
class FramePlacement {
 public:
  // The answer to a read (with the frame) or a write (frame empty); on failure the bus
  // error's name and its Polish text, which the caller passes on whole.
  struct Answer {
    std::optional<Frame> frame;
    QString errorName;
    QString errorText;

    bool Succeeded() const { return errorName.isEmpty(); }
  };
  using Answered = std::function<void(const Answer& answer)>;

  virtual ~FramePlacement() = default;

  // The answer every read and write gets without asking anyone, where the desktop has no
  // way to place windows; nothing where it has one.
  virtual std::optional<Answer> Refusal() const { return std::nullopt; }

  // Reads the window's frame; answered once, later or at once.
  virtual void ReadFrame(int windowId, Answered answered) = 0;
  // Puts the window's frame at the rectangle, making a maximised window normal first;
  // answered once the compositor shows it there, or after a while where it holds it.
  virtual void WriteFrame(int windowId, const Frame& frame, Answered answered) = 0;
};
