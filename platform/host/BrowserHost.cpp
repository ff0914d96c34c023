/*
 * Ties the browser's message port to the session bus. Messages from the port go into the shared
 * session, whose callbacks create and remove the window objects here; commands from those objects
 * go back out through the session to the port. The hash of windows follows the session's model, so
 * a window is dropped by telling the model to forget it. Bus calls that depend on the browser are
 * answered later, from callbacks on the event loop.
 */
#include "BrowserHost.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <algorithm>
#include <cstdio>
#include <utility>

#include "BrowserWindowValues.h"
#include "BusProtocol.h"
#include "HostWindow.h"
#include "QtJson.h"

namespace {

const QString kOpenFailed = QStringLiteral("pl.kafran.Host.Error.OpenFailed");

}  // namespace

// The bus name joins kind and process id: kind firefox in process 4242 gives
// pl.kafran.Host.firefox.host4242. The session's callbacks use windows_ and joins_, which are
// constructed after it, so they must not run before the constructor's body.
BrowserHost::BrowserHost(NativePort* port, QString browserTitle, QString kind, QObject* parent)
    : QObject(parent),
      port_(port),
      browserTitle_(std::move(browserTitle)),
      kind_(std::move(kind)),
      busName_(QStringLiteral("%1%2.host%3")
                   .arg(QLatin1String(kHostNamePrefix), kind_)
                   .arg(QCoreApplication::applicationPid())),
      loop_(this),
      session_(loop_,
               [port](std::string frame, std::string* error) {
                 return port->Write(std::move(frame), error);
               },
               {.added = [this](int windowId) { return AddToBus(windowId); },
                .removed = [this](int windowId) { RemoveFromBus(windowId); }}) {
  connect(port_, &NativePort::Received, this,
          [this](const Json& message) { session_.Receive(message); });
  connect(port_, &NativePort::Ended, this, &BrowserHost::Ended);
}

BrowserHost::~BrowserHost() {
  // Deleted here, while the session and the join queue still exist. The hash is emptied first, so
  // code reached from a window's destructor finds no pointer to a deleted window.
  qDeleteAll(std::exchange(windows_, {}));
}

bool BrowserHost::JoinBus(QString* error) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    *error = bus.lastError().message();
    return false;
  }
  // The object is exported before the name is owned, so whoever sees the name appear can call it
  // at once.
  if (!bus.registerObject(QLatin1String(kHostObjectPath), this, QDBusConnection::ExportAllSlots)) {
    *error = QStringLiteral("cannot export the host: ") + bus.lastError().message();
    return false;
  }
  if (!bus.registerService(busName_)) {
    *error = QStringLiteral("cannot own %1: %2").arg(busName_, bus.lastError().message());
    return false;
  }
  return true;
}

void BrowserHost::Send(const QString& command, const QJsonObject& arguments,
                       const Answered& answered, int timeoutMilliseconds) {
  session_.Commands().Send(
      command.toStdString(), FromQtJson(arguments),
      [answered](const CommandReply& reply) {
        // The error name stays empty here, so a failure from this path is reported as the
        // browser's refusal or as a time-out.
        answered({ToQtJson(reply.result), QString::fromStdString(reply.refusal), reply.timedOut});
      },
      timeoutMilliseconds);
}

bool BrowserHost::AddToBus(int windowId) {
  // Serials start at 1 and are not tied to the browser's window ids, so a window id seen again
  // still gets a new serial.
  auto* added = new HostWindow(this, windowId, ++lastSerial_);
  windows_.insert(windowId, added);
  added->JoinBus(joins_, [this, windowId](const QString& error) {
    if (!error.isEmpty()) {
      std::fprintf(stderr, "kafran-host: window %d stays off the bus: %s\n", windowId,
                   qPrintable(error));
      Forget(windowId);
    }
  });
  // The join finishes later, so true says just that the window is in line; a join that fails is
  // handled by the callback above.
  return true;
}

void BrowserHost::RemoveFromBus(int windowId) {
  // Taking the window out of the hash first makes a second removal of the same id find null and
  // return.
  HostWindow* window = windows_.take(windowId);
  if (window == nullptr) {
    return;
  }
  joins_.Cancel(window);
  // Calls it still has to answer are answered first, by the window itself.
  window->LeaveBus();
  // Deletion waits for the event loop because Forget can be called from the window's own reply
  // handler, which still has to finish.
  window->deleteLater();
}

QList<int> BrowserHost::WindowIds() const {
  // The browsers hand out window ids in the order they make the windows.
  QList<int> ids = windows_.keys();
  // A hash gives its keys in no set order: windows 12, 3 and 7 come back as 3, 7, 12.
  std::sort(ids.begin(), ids.end());
  return ids;
}

void BrowserHost::Forget(int windowId) {
  session_.Model().Forget(windowId);
}

void BrowserHost::TakeWindowReport(const QJsonObject& window) {
  session_.Model().TakeWindowReport(FromQtJson(window));
}

std::optional<int> BrowserHost::ActiveTabOf(int windowId) const {
  return session_.Model().ActiveTabOf(windowId);
}

QString BrowserHost::AddressOf(int windowId) const {
  return QString::fromStdString(session_.Model().AddressOf(windowId));
}

void BrowserHost::NavigatingTo(int tabId, const QString& address) {
  session_.Model().NavigatingTo(tabId, address.toStdString());
}

qulonglong BrowserHost::LastFocused() const {
  return session_.Model().LastFocused();
}

void BrowserHost::OpenWindow(const QString& address) {
  if (const std::optional<QString> why = WhyRefused(address)) {
    sendErrorReply(kAddressRefused, *why);
    return;
  }
  // Without this QtDBus would send an empty reply as soon as the slot returns. The call is copied
  // because the context's message is valid just while the slot runs, and the reply is made from it
  // later.
  setDelayedReply(true);
  const QDBusMessage call = message();
  session_.OpenWindow(address.toStdString(), [this, call](bool opened, const std::string& reason) {
    if (!opened) {
      QDBusConnection::sessionBus().send(call.createErrorReply(
          kOpenFailed, QStringLiteral("%1 nie otworzył okna: %2")
                           .arg(browserTitle_, Shortened(QString::fromStdString(reason)))));
      return;
    }
    // The new window is among those given to join so far.
    joins_.WhenSettled([call] { QDBusConnection::sessionBus().send(call.createReply()); });
  });
}
