#include "BrowserHost.h"

#include <time.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QJsonArray>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <utility>

#include "BrowserWindowValues.h"
#include "BusProtocol.h"
#include "HostWindow.h"

namespace {

const QString kOpenFailed = QStringLiteral("pl.kafran.Host.Error.OpenFailed");

// Pages a browser shows in a new window of its own, read as the blank page Kafran looks
// for when it arranges windows; Chromium reports no address at all for a moment.
bool ReadsAsBlank(const QString& address) {
  static const QStringList blankPages = {
      QString(),
      QStringLiteral("about:blank"),
      QStringLiteral("about:newtab"),
      QStringLiteral("about:home"),
      QStringLiteral("chrome://newtab/"),
      QStringLiteral("chrome://new-tab-page/"),
  };
  return blankPages.contains(address);
}

// The address a tab report gives: the committed one, or while there is none yet, the one
// on its way.
QString AddressIn(const QJsonObject& tab) {
  const QString url = tab.value(QStringLiteral("url")).toString();
  return url.isEmpty() ? tab.value(QStringLiteral("pendingUrl")).toString() : url;
}

int IdIn(const QJsonObject& object, const char* key) {
  return object.value(QLatin1String(key)).toInt(-1);
}

qulonglong MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<qulonglong>(now.tv_sec) * 1000U +
         static_cast<qulonglong>(now.tv_nsec) / 1000000U;
}

}  // namespace

BrowserHost::BrowserHost(NativePort* port, QString browserTitle, QString kind, QObject* parent)
    : QObject(parent),
      port_(port),
      browserTitle_(std::move(browserTitle)),
      kind_(std::move(kind)),
      busName_(QStringLiteral("%1%2.host%3")
                   .arg(QLatin1String(kHostNamePrefix), kind_)
                   .arg(QCoreApplication::applicationPid())) {
  connect(port_, &NativePort::Received, this, &BrowserHost::OnMessage);
  connect(port_, &NativePort::Ended, this, &BrowserHost::Ended);
}

BrowserHost::~BrowserHost() {
  qDeleteAll(std::exchange(windows_, {}));
}

bool BrowserHost::JoinBus(QString* error) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    *error = bus.lastError().message();
    return false;
  }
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

void BrowserHost::Send(const QString& command, QJsonObject arguments, const Answered& answered,
                       int timeoutMilliseconds) {
  const qint64 id = ++lastCommandId_;
  arguments.insert(QStringLiteral("id"), id);
  arguments.insert(QStringLiteral("command"), command);
  QString error;
  if (!port_->Send(arguments, &error)) {
    answered({QJsonValue(), error, false});
    return;
  }
  pending_.insert(id, answered);
  QTimer::singleShot(timeoutMilliseconds, this, [this, id] {
    Finish(id, {QJsonValue(), QString(), true});
  });
}

void BrowserHost::Finish(qint64 id, const CommandAnswer& answer) {
  const auto found = pending_.find(id);
  if (found == pending_.end()) {
    return;  // answered already, or late
  }
  const Answered answered = std::move(found.value());
  pending_.erase(found);
  answered(answer);
}

void BrowserHost::OnMessage(const QJsonObject& message) {
  if (message.contains(QStringLiteral("reply"))) {
    OnReply(static_cast<qint64>(message.value(QStringLiteral("reply")).toDouble(-1)), message);
  } else if (message.value(QStringLiteral("event")).isString()) {
    OnEvent(message.value(QStringLiteral("event")).toString(), message);
  } else {
    std::fprintf(stderr,
                 "kafran-host: a message from the browser that is neither an event nor "
                 "an answer was skipped\n");
  }
}

void BrowserHost::OnReply(qint64 id, const QJsonObject& message) {
  const QJsonValue error = message.value(QStringLiteral("error"));
  if (error.isUndefined()) {
    Finish(id, {message.value(QStringLiteral("result")), QString(), false});
  } else {
    const QString text = error.toString();
    Finish(id, {QJsonValue(), text.isEmpty() ? QStringLiteral("?") : text, false});
  }
}

void BrowserHost::OnEvent(const QString& event, const QJsonObject& message) {
  const int windowId = IdIn(message, "windowId");
  const int tabId = IdIn(message, "tabId");
  if (event == QLatin1String("windows")) {
    QList<QJsonObject> windows;
    for (const auto& window : message.value(QStringLiteral("windows")).toArray()) {
      windows.append(window.toObject());
    }
    // Window ids grow in the order the browser created the windows.
    std::sort(windows.begin(), windows.end(), [](const QJsonObject& a, const QJsonObject& b) {
      return IdIn(a, "id") < IdIn(b, "id");
    });
    for (const QJsonObject& window : windows) {
      AddWindow(window);
    }
  } else if (event == QLatin1String("windowCreated")) {
    AddWindow(message.value(QStringLiteral("window")).toObject());
  } else if (event == QLatin1String("windowRemoved")) {
    Forget(windowId);
  } else if (event == QLatin1String("focusChanged")) {
    FocusChanged(windowId);
  } else if (event == QLatin1String("tabCreated") || event == QLatin1String("tabUpdated")) {
    TakeTab(message.value(QStringLiteral("tab")).toObject());
  } else if (event == QLatin1String("tabActivated")) {
    Activate(windowId, tabId);
  } else if (event == QLatin1String("tabRemoved")) {
    tabs_.remove(tabId);
  } else if (event == QLatin1String("tabDetached")) {
    if (const auto tab = tabs_.find(tabId); tab != tabs_.end()) {
      tab->windowId = -1;
      tab->active = false;
    }
  } else if (event == QLatin1String("tabAttached")) {
    if (const auto tab = tabs_.find(tabId); tab != tabs_.end()) {
      tab->windowId = windowId;
    }
  }
}

void BrowserHost::AddWindow(const QJsonObject& window) {
  const int windowId = IdIn(window, "id");
  if (windowId < 0) {
    return;
  }
  if (window.value(QStringLiteral("focused")).toBool()) {
    FocusChanged(windowId);
  }
  if (window.contains(QStringLiteral("tabs"))) {
    TakeWindowReport(window);
  }
  if (FindWindow(windowId) != nullptr) {
    return;
  }
  auto* added = new HostWindow(this, windowId, ++lastSerial_);
  QString error;
  if (!added->JoinBus(&error)) {
    std::fprintf(stderr, "kafran-host: window %d stays off the bus: %s\n", windowId,
                 qPrintable(error));
    delete added;
    return;
  }
  windows_.append(added);
}

HostWindow* BrowserHost::FindWindow(int windowId) const {
  for (HostWindow* window : windows_) {
    if (window->WindowId() == windowId) {
      return window;
    }
  }
  return nullptr;
}

void BrowserHost::Forget(int windowId) {
  HostWindow* window = FindWindow(windowId);
  if (window == nullptr) {
    return;
  }
  windows_.removeOne(window);
  for (auto tab = tabs_.begin(); tab != tabs_.end();) {
    tab = tab->windowId == windowId ? tabs_.erase(tab) : std::next(tab);
  }
  // Calls it still has to answer are answered first, by the window itself.
  window->LeaveBus();
  window->deleteLater();
}

QList<int> BrowserHost::WindowIds() const {
  QList<int> ids;
  for (const HostWindow* window : windows_) {
    ids.append(window->WindowId());
  }
  return ids;
}

void BrowserHost::TakeWindowReport(const QJsonObject& window) {
  const int windowId = IdIn(window, "id");
  QList<int> reported;
  for (const auto& tab : window.value(QStringLiteral("tabs")).toArray()) {
    QJsonObject report = tab.toObject();
    report.insert(QStringLiteral("windowId"), windowId);
    TakeTab(report);
    reported.append(IdIn(report, "id"));
  }
  // A full report: tabs it does not name have left the window.
  for (auto tab = tabs_.begin(); tab != tabs_.end();) {
    tab = tab->windowId == windowId && !reported.contains(tab.key()) ? tabs_.erase(tab)
                                                                     : std::next(tab);
  }
}

void BrowserHost::TakeTab(const QJsonObject& report) {
  const int tabId = IdIn(report, "id");
  if (tabId < 0) {
    return;
  }
  Tab& tab = tabs_[tabId];
  if (report.contains(QStringLiteral("windowId"))) {
    tab.windowId = IdIn(report, "windowId");
  }
  const QString address = AddressIn(report);
  if (!tab.navigatingTo.isEmpty() && ReadsAsBlank(address)) {
    // The blank page the tab leaves, reported before the new one has come.
  } else {
    tab.navigatingTo.clear();
    tab.address = address;
  }
  if (report.value(QStringLiteral("active")).toBool()) {
    Activate(tab.windowId, tabId);
  }
}

void BrowserHost::Activate(int windowId, int tabId) {
  for (auto tab = tabs_.begin(); tab != tabs_.end(); ++tab) {
    if (tab->windowId == windowId) {
      tab->active = tab.key() == tabId;
    }
  }
  if (const auto tab = tabs_.find(tabId); tab != tabs_.end()) {
    tab->windowId = windowId;
    tab->active = true;
  }
}

std::optional<int> BrowserHost::ActiveTabOf(int windowId) const {
  for (auto tab = tabs_.cbegin(); tab != tabs_.cend(); ++tab) {
    if (tab->windowId == windowId && tab->active) {
      return tab.key();
    }
  }
  return std::nullopt;
}

QString BrowserHost::AddressOf(int windowId) const {
  const std::optional<int> active = ActiveTabOf(windowId);
  if (!active) {
    return QString();
  }
  const Tab& tab = tabs_[*active];
  const QString& address = tab.navigatingTo.isEmpty() ? tab.address : tab.navigatingTo;
  return ReadsAsBlank(address) ? QStringLiteral("about:blank") : address;
}

void BrowserHost::NavigatingTo(int tabId, const QString& address) {
  if (const auto tab = tabs_.find(tabId); tab != tabs_.end()) {
    tab->navigatingTo = address;
  }
}

void BrowserHost::FocusChanged(int windowId) {
  focused_ = windowId >= 0;
  lastFocused_ = MonotonicMilliseconds();
}

qulonglong BrowserHost::LastFocused() const {
  return focused_ ? MonotonicMilliseconds() : lastFocused_;
}

void BrowserHost::OpenWindow(const QString& address) {
  setDelayedReply(true);
  const QDBusMessage call = message();
  Send(
      QStringLiteral("createWindow"), {{QStringLiteral("url"), address}},
      [this, call](const CommandAnswer& answer) {
        if (!answer.Succeeded()) {
          const QString reason =
              answer.timedOut ? QStringLiteral("nie odpowiedział w czasie") : answer.refusal;
          QDBusConnection::sessionBus().send(call.createErrorReply(
              kOpenFailed,
              QStringLiteral("%1 nie otworzył okna: %2").arg(browserTitle_, Shortened(reason))));
          return;
        }
        AddWindow(answer.result.toObject());
        QDBusConnection::sessionBus().send(call.createReply());
      },
      kOpenWindowMilliseconds);
}
