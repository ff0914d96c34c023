#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QString>
#include <QVariant>
#include <optional>

#include "BrowserWindow.h"
#include "FrameRectangle.h"

// The stand-in's window on the bus: its address, frame and bars, Navigate2 and the close
// message, routed as every browser window's calls are (BrowserWindowCalls.h). It answers
// each call itself, so that a write it cannot do is an error: on a desktop that lets no
// X11 program place its windows (sway, weston), every read and write of the frame says
// why, in Polish, as the managed Chromium's do there, where QtDBus's property setters
// could only claim success.
class StandInObject : public QDBusVirtualObject {
 public:
  // placementRefusal: the desktop's reason not to place the window, if it has one.
  StandInObject(BrowserWindow* window, std::optional<QString> placementRefusal);

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  QVariant Property(const QString& property) const;
  void SetBound(FrameEdge edge, int value) const;
  void SetBar(const QString& property, bool shown) const;

  BrowserWindow* window_;
  std::optional<QString> placementRefusal_;
};
