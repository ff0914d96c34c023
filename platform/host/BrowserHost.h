#pragma once

#include <QDBusContext>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "BrowserBusJoinQueue.h"
#include "CommandAnswer.h"
#include "FramePlacement.h"
#include "HostSession.h"
#include "NativePort.h"
#include "QtHostLoop.h"

class HostWindow;

// The host's side of one browser on the session bus: the shared model (HostSession, which
// holds the message formats) keeps the browser's windows and tabs in step with what the
// extension reports, and this puts each window on the bus (HostWindow) in the order the
// browser created them, a few each turn of the event loop so that calls are answered
// while thousands join (BrowserBusJoinQueue), and hands the windows' commands to the
// extension and their answers back. It is also the host's own object on the bus (BusProtocol.h),
// where a launcher asks for a blank window. Its interface is pl.kafran.Host.xml in the bus
// protocol, which moc cannot read: the host's tests hold what QtDBus makes of this class
// equal to it.
class BrowserHost : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "pl.kafran.Host")

 public:
  // How long a command waits for the extension: a bus call must be answered within the
  // caller's five seconds, whatever the browser does.
  static constexpr int kAnswerMilliseconds = CommandChannel::kAnswerMilliseconds;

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

  // Sends a command to the extension; answered is called once, with the result, the
  // browser's refusal or, after the time given, a time-out.
  void Send(const QString& command, const QJsonObject& arguments, const Answered& answered,
            int timeoutMilliseconds = kAnswerMilliseconds);

  // The address the window shows: its active tab's, with the browser's new-tab pages read
  // as about:blank. Empty when it has no active tab (its active tab was dragged away).
  QString AddressOf(int windowId) const;
  std::optional<int> ActiveTabOf(int windowId) const;
  // The tab was sent to the address: it reads so until the browser reports another.
  void NavigatingTo(int tabId, const QString& address);
  // Takes the tabs of a window the browser reported in full (W, BrowserModel.h).
  void TakeWindowReport(const QJsonObject& window);
  // The window is gone: it leaves the bus at once.
  void Forget(int windowId);
  // The browser's windows on the bus or joining it, by the browser's ids, in the order it
  // made them.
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
  // Puts the window in line to join the bus; a window that cannot join is forgotten,
  // with the reason on the standard error.
  bool AddToBus(int windowId);
  void RemoveFromBus(int windowId);

  NativePort* port_;
  QString browserTitle_;
  QString kind_;
  QString busName_;
  QtHostLoop loop_;
  HostSession session_;
  QHash<int, HostWindow*> windows_;
  BrowserBusJoinQueue joins_;
  quint32 lastSerial_ = 0;
  FramePlacement* placement_ = nullptr;
};
