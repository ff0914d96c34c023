#pragma once

#include <QString>

#include "FramePlacement.h"

// A desktop where no program may read or set where another's window stands (weston, an
// unknown Wayland compositor, GNOME without Kafran's Shell extension): every read and
// write answers why, in Polish, so that Kafran never saves or claims a position the
// desktop did not give.
class NoPlacement : public FramePlacement {
 public:
  // reason: the whole Polish text, what the desktop is and what the user can do.
  explicit NoPlacement(QString reason);

  std::optional<Answer> Refusal() const override;
  void ReadFrame(int windowId, Answered answered) override;
  void WriteFrame(int windowId, const Frame& frame, Answered answered) override;

  const QString& Reason() const { return reason_; }

 private:
  QString reason_;
};
