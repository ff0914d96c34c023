#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "Frame.h"

// A compositor's way to list its windows and to place one: our GNOME Shell extension,
// KWin's scripting or sway's IPC. Each call is answered once, later or at once.
class CompositorWindows {
 public:
  // The windows, or nothing and the reason when the compositor did not answer.
  using Listed = std::function<void(const std::optional<QList<CompositorWindow>>& windows,
                                    const QString& error)>;
  // Empty when the compositor took the request; the reason otherwise.
  using Placed = std::function<void(const QString& error)>;

  virtual ~CompositorWindows() = default;

  // The compositor's name as a user knows it ("GNOME", "KDE", "sway").
  virtual QString Name() const = 0;
  // Every normal window on the desktop.
  virtual void List(Listed listed) = 0;
  // Puts the window's visible frame at the rectangle; a maximised or full-screen window
  // is made normal first.
  virtual void MoveResizeFrame(const QString& id, const Frame& frame, Placed placed) = 0;
};
