#pragma once

#include <QDBusConnection>

#include "CompositorWindows.h"

// GNOME Shell's windows through Kafran's Shell extension (platform/gnomeshell), which
// exports them on the shell's own connection to the session bus.
class GnomeShellWindows : public CompositorWindows {
 public:
  static constexpr char kService[] = "org.gnome.Shell";
  static constexpr char kPath[] = "/pl/kafran/Compositor";
  static constexpr char kInterface[] = "pl.kafran.Compositor";
  // The extension's id, as gnome-extensions names it.
  static constexpr char kExtensionId[] = "kafran@kafran.pl";

  explicit GnomeShellWindows(QDBusConnection bus);

  // Whether the shell runs with the extension enabled: a List call that is answered.
  static bool Available(const QDBusConnection& bus);

  QString Name() const override { return QStringLiteral("GNOME"); }
  void List(Listed listed) override;
  void MoveResizeFrame(const QString& id, const Frame& frame, Placed placed) override;

 private:
  QDBusConnection bus_;
};
