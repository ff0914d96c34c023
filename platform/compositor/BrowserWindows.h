#pragma once

#include <QList>
#include <QSet>
#include <functional>
#include <optional>

// What a compositor placement asks of the browser itself, through its extension: which
// windows it has and, to tell its windows apart on the desktop, a change of one window's
// width for a moment.
class BrowserWindows {
 public:
  // The width the browser gave the window before; nothing when the window was left as it
  // was: it fills the screen (maximised, which a width would undo: then maximised is
  // true) or it has closed.
  using Resized = std::function<void(std::optional<int> widthBefore, bool maximised)>;
  using Done = std::function<void()>;

  virtual ~BrowserWindows() = default;

  // The processes whose windows on the desktop are the browser's.
  virtual QSet<qint64> Processes() const = 0;
  // The browser's windows that are on the bus, by the browser's ids.
  virtual QList<int> WindowIds() const = 0;
  // Widens (or narrows, when negative) the window by change pixels, unless it fills the
  // screen.
  virtual void ChangeWidth(int windowId, int change, Resized resized) = 0;
  // Gives the window the width back.
  virtual void SetWidth(int windowId, int width, Done done) = 0;
};
