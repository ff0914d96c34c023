#pragma once

#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

#include "ChromiumProcess.h"
#include "ChromiumWindow.h"

// One run of Chromium and its windows on the bus. It follows the page targets as they
// come and go (Target.setDiscoverTargets), finds each one's window
// (Browser.getWindowForTarget) and puts every new window on the bus, in the order the
// targets appeared. A window leaves the bus when its last tab closes, and every window
// leaves when Chromium ends. Once the last window has closed, and no window is on its
// way, it ends Chromium, as Chromium does by itself on a desktop.
class ChromiumSession : public QObject {
  Q_OBJECT

 public:
  ChromiumSession(const QString& program, const QStringList& arguments, QObject* parent = nullptr);

  // Starts Chromium; false with the reason when it cannot be started.
  bool Start(QString* error);

  // Opens a new window at the address. done gets an empty text once Chromium has
  // created it, or the reason it did not.
  void OpenWindow(const QString& address, std::function<void(const QString& error)> done);

  // Whether a request can go to this Chromium: it runs and is not being ended.
  bool IsTakingRequests() const;

 Q_SIGNALS:
  // Chromium has ended and its process is reaped: its profile is free again.
  void Ended();

 private:
  void OnEvent(const QString& method, const QJsonObject& params, const QString& sessionId);
  void OnTargetCreated(const QJsonObject& info);
  void PlaceTarget(const QString& targetId, int windowId);
  void OnTargetDestroyed(const QString& targetId);
  void EndWhenWindowless();
  void DropWindows();

  ChromiumProcess* process_;
  // By Chromium's window id.
  QMap<int, ChromiumWindow*> windows_;
  QHash<QString, int> windowOfTarget_;
  // Page targets waiting for their window to be known, with their addresses.
  QHash<QString, QString> unplacedTargets_;
  int windowsOpening_ = 0;
  bool hadWindows_ = false;
  bool ending_ = false;
};
