#pragma once

#include <QDBusContext>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "CommandAnswer.h"
#include "FramePlacement.h"
#include "NativePort.h"

class HostWindow;

// The host's side of one browser: it keeps the browser's windows and tabs in step with
// what the extension reports, puts each window on the session bus (HostWindow) in the
// order the browser created them, sends the extension commands and hands their answers
// back. It is also the host's own object on the bus (BusProtocol.h), where a launcher asks
// for a blank window. Its interface is pl.kafran.Host.xml in the bus protocol, which moc
// cannot read: the host's tests hold what QtDBus makes of this class equal to it.
//
// The extension speaks JSON objects over the native port:
//   events:   {"event": "windows", "windows": [W...]}   (first, once connected)
//             {"event": "windowCreated", "window": W}
//             {"event": "windowRemoved", "windowId": n}
//             {"event": "focusChanged", "windowId": n}  (-1: no window of the browser)
//             {"event": "tabCreated" | "tabUpdated", "tab": T}
//             {"event": "tabActivated", "tabId": n, "windowId": n}
//             {"event": "tabRemoved" | "tabDetached", "tabId": n, "windowId": n}
//             {"event": "tabAttached", "tabId": n, "windowId": n}
//   answers:  {"reply": id, "result": ...} or {"reply": id, "error": "the browser's text"}
// where W is {"id", "left", "top", "width", "height", "focused", "tabs": [T...]} (tabs
// may be missing) and T is {"id", "windowId", "active", "url", "pendingUrl"}. The host
// sends {"id": n, "command": c, ...}: "getWindow" {windowId} -> W, "createWindow" {url}
// -> W, "setBounds" {windowId, bounds: {left?, top?, width?, height?}} -> W, "navigate"
// {tabId, url} -> T, "closeWindow" {windowId} -> null. Only normal windows are reported.
class BrowserHost : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "pl.kafran.Host")

 public:
  // How long a command waits for the extension: a bus call must be answered within the
  // caller's five seconds, whatever the browser does.
  static constexpr int kAnswerMilliseconds = 4000;

  using Answered = std::function<void(const CommandAnswer& answer)>;

  // A host for the browser named browserTitle ("Firefox", "Chromium"); kind is the same
  // in lower case, for the bus names.
  BrowserHost(NativePort* port, QString browserTitle, QString kind, QObject* parent = nullptr);
  ~BrowserHost() override;

  BrowserHost(const BrowserHost&) = delete;
  BrowserHost& operator=(const BrowserHost&) = delete;

  // Exports the host's object and owns its name on the session bus; false with the
  // reason when the bus refuses.
  bool JoinBus(QString* error);

  const QString& BrowserTitle() const { return browserTitle_; }
  const QString& Kind() const { return kind_; }

  // A new window may take longer: a launcher waits for it, not Kafran.
  static constexpr int kOpenWindowMilliseconds = 25000;

  // Sends a command to the extension; answered is called once, with the result, the
  // browser's refusal or, after the time given, a time-out.
  void Send(const QString& command, QJsonObject arguments, const Answered& answered,
            int timeoutMilliseconds = kAnswerMilliseconds);

  // The address the window shows: its active tab's, with the browser's new-tab pages read
  // as about:blank. Empty when it has no tab.
  QString AddressOf(int windowId) const;
  std::optional<int> ActiveTabOf(int windowId) const;
  // The tab was sent to the address: it reads so until the browser reports another.
  void NavigatingTo(int tabId, const QString& address);
  // Takes the tabs of a window the browser reported in full (W).
  void TakeWindowReport(const QJsonObject& window);
  // The window is gone: it leaves the bus at once.
  void Forget(int windowId);
  // The browser's windows on the bus, by the browser's ids, in the order it made them.
  QList<int> WindowIds() const;

  // Where the frames are read and written when the browser cannot (a Wayland session);
  // none: through the extension. The placement outlives the host's windows.
  void UsePlacement(FramePlacement* placement) { placement_ = placement; }
  FramePlacement* Placement() const { return placement_; }

 public Q_SLOTS:
  // Opens a new browser window at the address; the reply comes once it is on the bus.
  void OpenWindow(const QString& address);
  // When a window of this browser last had the focus (pl.kafran.Host.xml).
  qulonglong LastFocused() const;

 Q_SIGNALS:
  // The browser has closed its end: the host is done.
  void Ended();

 private:
  struct Tab {
    int windowId = -1;
    bool active = false;
    QString address;
    // The address Navigate2 asked for, shown until the browser reports another one.
    QString navigatingTo;
  };
  void OnMessage(const QJsonObject& message);
  void OnReply(qint64 id, const QJsonObject& message);
  void OnEvent(const QString& event, const QJsonObject& message);
  void AddWindow(const QJsonObject& window);
  HostWindow* FindWindow(int windowId) const;
  void TakeTab(const QJsonObject& tab);
  void Activate(int windowId, int tabId);
  void FocusChanged(int windowId);
  void Finish(qint64 id, const CommandAnswer& answer);

  NativePort* port_;
  QString browserTitle_;
  QString kind_;
  QString busName_;
  // In the order the browser created them.
  QList<HostWindow*> windows_;
  QHash<int, Tab> tabs_;
  quint32 lastSerial_ = 0;
  qint64 lastCommandId_ = 0;
  QHash<qint64, Answered> pending_;
  bool focused_ = false;
  qulonglong lastFocused_ = 0;
  FramePlacement* placement_ = nullptr;
};
