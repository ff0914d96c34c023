#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>

#include "ChromiumProcess.h"
#include "ChromiumShadows.h"
#include "ChromiumWindow.h"

// One run of Chromium and its windows on the bus. It follows the page targets as they
// come and go (Target.setDiscoverTargets) and puts every window of Chromium's own on the
// bus, in the order their first tabs appeared. Which window a tab is in is Chromium's
// word (Browser.getWindowForTarget), asked again for every tab whenever a target comes
// or goes (a new window brings targets of Chromium's own), before a window's values are
// read, and every kSyncIntervalMilliseconds, since a tab dragged between windows is
// announced by nothing. A window leaves the bus when it has no tab left, and every
// window leaves when Chromium ends. Once the last window has closed, and no window is on
// its way, it ends Chromium, as Chromium does by itself on a desktop.
class ChromiumSession : public QObject {
  Q_OBJECT

 public:
  // The bridge's own small extension, which Chromium loads from the profile: the DevTools
  // protocol does not say which tab of a window is in front, and a page's visibility
  // does not either once the window is minimised, but the extensions API does. Its
  // worker answers kActiveTabsCall with the target ids of every window's active tab; the
  // session keeps a DevTools session attached to it, which also keeps it running.
  static constexpr char kHelperFolder[] = "kafran-active-tabs";
  static constexpr char kHelperScript[] = "kafran-active-tabs.js";
  static constexpr char kActiveTabsCall[] = "kafranActiveTabs()";
  // Writes the extension into the profile; its folder, or empty when it cannot be written.
  static QString WriteHelper(const QString& profile);

  static constexpr int kSyncIntervalMilliseconds = 1000;
  // A read takes the windows as a sync this recent left them, when no target has come or
  // gone since: the reads of one action come close together.
  static constexpr int kFreshSyncMilliseconds = 100;

  // Chromium is started as program with the arguments, in the profile folder they name.
  ChromiumSession(const QString& program, const QStringList& arguments, const QString& profile,
                  QObject* parent = nullptr);

  // Starts Chromium; false with the reason when it cannot be started.
  bool Start(QString* error);

  // Opens a new window at the address, behind the active window, without taking the
  // focus. done gets an empty text once the window is on the bus, or the reason it is
  // not.
  void OpenWindow(const QString& address, std::function<void(const QString& error)> done);

  // Whether a request can go to this Chromium: it runs and is not being ended.
  bool IsTakingRequests() const;

  // Gives the target ids of the tabs in front in Chromium's windows, from the helper
  // extension, or nothing when it cannot be asked.
  void ActiveTabs(std::function<void(const std::optional<QStringList>& targetIds)> ready);

 Q_SIGNALS:
  // Chromium has ended and its process is reaped: its profile is free again.
  void Ended();

 private:
  struct TabPlace {
    QString address;
    // Chromium's window id, or -1 while it is not known.
    int windowId = -1;
    // The order in which the tabs appeared.
    quint64 order = 0;
    // Chromium knew no window for it when last asked: a page of Chromium's own, not a tab
    // of a window, which does not keep Chromium running.
    bool windowless = false;
  };

  void OnEvent(const QString& method, const QJsonObject& params, const QString& sessionId);
  void AttachHelper(const QString& targetId);
  void AddTab(const QString& targetId, const QString& address);
  void OnTargetDestroyed(const QString& targetId);
  // Asks Chromium where every tab is, and runs then once the windows on the bus match.
  void Sync(std::function<void()> then = {});
  // As Sync, or at once after a recent sync with nothing announced since.
  void CatchUp(std::function<void()> then);
  void StartSync();
  void Place(const QHash<QString, int>& windowOfTab, const QList<QString>& windowless);
  void MoveTab(const QString& targetId, int windowId);
  void CloseTablessWindows();
  void EndWhenWindowless();
  void DropWindows();

  ChromiumProcess* process_;
  ChromiumShadows shadows_;
  // The desktop's reason not to take a window's position from an X11 program, if it has
  // one.
  std::optional<QString> placementRefusal_;
  // By Chromium's window id.
  QMap<int, ChromiumWindow*> windows_;
  QHash<QString, TabPlace> tabs_;
  quint64 lastTabOrder_ = 0;
  bool syncing_ = false;
  bool syncAgain_ = false;
  // Since the last sync ended; whether a target came or went since it began.
  QElapsedTimer sinceSync_;
  bool announced_ = true;
  // Waiting for the sync on its way (or the next one, when one was asked for meanwhile).
  QList<std::function<void()>> syncWaiting_;
  QTimer syncTimer_;
  // The helper extension's worker and the DevTools session attached to it, once there.
  QString helperTarget_;
  QString helperSession_;
  int windowsOpening_ = 0;
  bool hadWindows_ = false;
  bool ending_ = false;
};
