#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "CompositorWindows.h"

// sway's windows through its IPC socket (SWAYSOCK): the tree for the list, commands for
// a move. A frame is the container's rectangle, borders included, which is what sway's
// "move position" and "resize set" take. Placing a window makes it floating: sway keeps
// a tiled window where its layout puts it.
class SwayWindows : public CompositorWindows {
 public:
  explicit SwayWindows(QString socketPath);

  QString Name() const override { return QStringLiteral("sway"); }
  void List(Listed listed) override;
  void MoveResizeFrame(const QString& id, const Frame& frame, Placed placed) override;

 private:
  // One request and its reply's payload; nothing and the reason when sway did not answer.
  std::optional<QByteArray> Ask(quint32 type, const QByteArray& payload, QString* error) const;

  QString socketPath_;
};
