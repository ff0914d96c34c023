#include "ChromiumWindow.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QJsonValue>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>

#include "BusNames.h"
#include "Messages.h"

namespace {

const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kIntrospectableInterface = QStringLiteral("org.freedesktop.DBus.Introspectable");

const QString kUnknownMethod = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");
const QString kUnknownInterface = QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface");
const QString kUnknownProperty = QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty");
const QString kReadOnly = QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly");
const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
// Chromium cannot do what was asked, in any window.
const QString kNotSupported = QStringLiteral("pl.kafran.InternetExplorer.Error.NotSupported");
// Chromium refused a DevTools command, or went away before answering it.
const QString kChromiumFailed = QStringLiteral("pl.kafran.InternetExplorer.Error.Chromium");

// Kafran shows the text after its own sentence, so it is short and Polish.
const QString kNoBarSwitches =
    QStringLiteral("Chromium nie pozwala ukryć ani pokazać pasków jednego okna.");

// How long Navigate2 waits for Chromium to start the navigation before it returns
// anyway: Internet Explorer's Navigate2 does not wait for a page, and Chromium answers
// only once a slow server has answered.
constexpr int kNavigateWaitMilliseconds = 1000;

// What Chromium shows of the bars Internet Explorer has: an address bar and a tool bar
// (the two are one in Chromium), no status bar (only a passing bubble) and no menu bar.
struct Bar {
  const char* property;
  bool shown;
};
constexpr Bar kBars[] = {
    {"AddressBar", true}, {"ToolBar", true}, {"StatusBar", false}, {"MenuBar", false}};

const Bar* FindBar(const QString& property) {
  for (const Bar& bar : kBars) {
    if (property == QLatin1String(bar.property)) {
      return &bar;
    }
  }
  return nullptr;
}

// The value a bar property has on the bus: ToolBar is a number, the others booleans.
QVariant BarValue(const Bar& bar) {
  if (QLatin1String(bar.property) == QLatin1String("ToolBar")) {
    return bar.shown ? 1 : 0;
  }
  return bar.shown;
}

bool IsBoundsProperty(const QString& property) {
  return property == QLatin1String("Left") || property == QLatin1String("Top") ||
         property == QLatin1String("Width") || property == QLatin1String("Height");
}

// The DevTools name of a frame property's bound.
QString BoundOf(const QString& property) {
  return property.toLower();
}

// An integer of any of the bus's integer types, as long as it fits 32 bits.
std::optional<qlonglong> IntegerOf(const QVariant& value) {
  switch (value.metaType().id()) {
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
      return value.toLongLong();
    case QMetaType::ULongLong:
      if (value.toULongLong() <= static_cast<qulonglong>(std::numeric_limits<qlonglong>::max())) {
        return value.toLongLong();
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::optional<bool> BooleanOf(const QVariant& value) {
  if (value.metaType().id() == QMetaType::Bool) {
    return value.toBool();
  }
  if (const auto number = IntegerOf(value)) {
    return *number != 0;
  }
  return std::nullopt;
}

// A text from Chromium, cut to a length a message box can show.
QString Short(const QString& text) {
  constexpr int kLongest = 200;
  return text.size() <= kLongest ? text : text.left(kLongest) + QStringLiteral("…");
}

}  // namespace

ChromiumWindow::ChromiumWindow(DevToolsPipe* pipe, int windowId, quint32 serial, QObject* parent)
    : QDBusVirtualObject(parent),
      pipe_(pipe),
      windowId_(windowId),
      serial_(serial),
      connectionName_(QStringLiteral("kafran-chromium-window-%1").arg(serial)),
      connection_(connectionName_) {}

ChromiumWindow::~ChromiumWindow() {
  QDBusConnection::disconnectFromBus(connectionName_);
}

qlonglong ChromiumWindow::Handle() const {
  const auto pid = static_cast<qulonglong>(QCoreApplication::applicationPid());
  return static_cast<qlonglong>((pid << 32) | serial_);
}

bool ChromiumWindow::JoinBus(QString* error) {
  connection_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_);
  if (!connection_.isConnected()) {
    *error = connection_.lastError().message();
    return false;
  }
  if (!connection_.registerVirtualObject(QLatin1String(kBrowserObjectPath), this)) {
    *error = QStringLiteral("cannot export the window");
    return false;
  }
  const QString names[] = {QLatin1String(kWindowNamePrefix) + QString::number(Handle()),
                           QStringLiteral("%1chromium%2window%3")
                               .arg(QLatin1String(kBrowserNamePrefix))
                               .arg(QCoreApplication::applicationPid())
                               .arg(serial_)};
  for (const QString& name : names) {
    if (!connection_.registerService(name)) {
      *error = QStringLiteral("cannot own %1: %2").arg(name, connection_.lastError().message());
      return false;
    }
  }
  return true;
}

void ChromiumWindow::AddTab(const QString& targetId, const QString& address) {
  tabs_.append({targetId, address, QString()});
}

bool ChromiumWindow::RemoveTab(const QString& targetId) {
  for (qsizetype i = 0; i < tabs_.size(); ++i) {
    if (tabs_.at(i).targetId == targetId) {
      tabs_.removeAt(i);
      return true;
    }
  }
  return false;
}

void ChromiumWindow::SetTabAddress(const QString& targetId, const QString& address) {
  if (Tab* tab = FindTab(targetId)) {
    tab->address = address;
  }
}

void ChromiumWindow::ForgetSession(const QString& sessionId) {
  for (Tab& tab : tabs_) {
    if (tab.sessionId == sessionId) {
      tab.sessionId.clear();
    }
  }
}

ChromiumWindow::Tab* ChromiumWindow::FindTab(const QString& targetId) {
  for (Tab& tab : tabs_) {
    if (tab.targetId == targetId) {
      return &tab;
    }
  }
  return nullptr;
}

QString ChromiumWindow::introspect(const QString& /*path*/) const {
  return QStringLiteral(
      "<interface name=\"pl.kafran.InternetExplorer.WebBrowser2\">"
      "<property name=\"LocationURL\" type=\"s\" access=\"read\"/>"
      "<property name=\"Left\" type=\"i\" access=\"readwrite\"/>"
      "<property name=\"Top\" type=\"i\" access=\"readwrite\"/>"
      "<property name=\"Width\" type=\"i\" access=\"readwrite\"/>"
      "<property name=\"Height\" type=\"i\" access=\"readwrite\"/>"
      "<property name=\"HWND\" type=\"x\" access=\"read\"/>"
      "<property name=\"AddressBar\" type=\"b\" access=\"readwrite\"/>"
      "<property name=\"StatusBar\" type=\"b\" access=\"readwrite\"/>"
      "<property name=\"MenuBar\" type=\"b\" access=\"readwrite\"/>"
      "<property name=\"ToolBar\" type=\"i\" access=\"readwrite\"/>"
      "<method name=\"Navigate2\"><arg name=\"url\" type=\"s\" direction=\"in\"/></method>"
      "</interface>"
      "<interface name=\"pl.kafran.Window\">"
      "<method name=\"PostMessage\">"
      "<arg name=\"message\" type=\"u\" direction=\"in\"/>"
      "<arg name=\"wParam\" type=\"t\" direction=\"in\"/>"
      "<arg name=\"lParam\" type=\"x\" direction=\"in\"/>"
      "<annotation name=\"org.freedesktop.DBus.Method.NoReply\" value=\"true\"/>"
      "</method>"
      "</interface>");
}

bool ChromiumWindow::handleMessage(const QDBusMessage& message,
                                   const QDBusConnection& /*connection*/) {
  const QString interface = message.interface();
  const QString member = message.member();
  const QString signature = message.signature();
  if (interface == kIntrospectableInterface) {
    // QtDBus builds the document from introspect().
    return false;
  }
  if (interface == kPropertiesInterface) {
    if (member == QLatin1String("Get") && signature == QLatin1String("ss")) {
      Get(message);
    } else if (member == QLatin1String("GetAll") && signature == QLatin1String("s")) {
      GetAll(message);
    } else if (member == QLatin1String("Set") && signature == QLatin1String("ssv")) {
      Set(message);
    } else {
      Fail(message, kUnknownMethod, QStringLiteral("No such method: %1").arg(member));
    }
    return true;
  }
  const bool browser = interface.isEmpty() || interface == QLatin1String(kBrowserInterface);
  const bool window = interface.isEmpty() || interface == QLatin1String(kWindowInterface);
  if (browser && member == QLatin1String("Navigate2") && signature == QLatin1String("s")) {
    Navigate(message);
  } else if (window && member == QLatin1String(kWindowPostMessageMethod) &&
             signature == QLatin1String("utx")) {
    const QList<QVariant> arguments = message.arguments();
    // The four low bits of a system command belong to the system.
    if (arguments.at(0).toUInt() == WM_SYSCOMMAND &&
        (arguments.at(1).toULongLong() & 0xFFF0U) == SC_CLOSE) {
      Close();
    }
    Reply(message);
  } else {
    Fail(message, kUnknownMethod,
         QStringLiteral("No method %1 with signature %2").arg(member, signature));
  }
  return true;
}

void ChromiumWindow::Get(const QDBusMessage& call) {
  const QList<QVariant> arguments = call.arguments();
  const QString interface = arguments.at(0).toString();
  const QString property = arguments.at(1).toString();
  if (!interface.isEmpty() && interface != QLatin1String(kBrowserInterface)) {
    Fail(call, kUnknownInterface, QStringLiteral("No such interface: %1").arg(interface));
  } else if (property == QLatin1String("LocationURL")) {
    Reply(call, QVariant::fromValue(
                    QDBusVariant(tabs_.isEmpty() ? QString() : tabs_.constLast().address)));
  } else if (property == QLatin1String("HWND")) {
    Reply(call, QVariant::fromValue(QDBusVariant(Handle())));
  } else if (const Bar* bar = FindBar(property)) {
    Reply(call, QVariant::fromValue(QDBusVariant(BarValue(*bar))));
  } else if (IsBoundsProperty(property)) {
    WithBounds([this, call, property](const QJsonObject& bounds, const QString& error) {
      if (!error.isEmpty()) {
        FailDevTools(call, QStringLiteral("Browser.getWindowBounds"), error);
        return;
      }
      Reply(call, QVariant::fromValue(QDBusVariant(bounds.value(BoundOf(property)).toInt())));
    });
  } else {
    Fail(call, kUnknownProperty, QStringLiteral("No such property: %1").arg(property));
  }
}

void ChromiumWindow::GetAll(const QDBusMessage& call) {
  const QString interface = call.arguments().at(0).toString();
  if (!interface.isEmpty() && interface != QLatin1String(kBrowserInterface)) {
    Fail(call, kUnknownInterface, QStringLiteral("No such interface: %1").arg(interface));
    return;
  }
  WithBounds([this, call](const QJsonObject& bounds, const QString& error) {
    if (!error.isEmpty()) {
      FailDevTools(call, QStringLiteral("Browser.getWindowBounds"), error);
      return;
    }
    QVariantMap all;
    all.insert(QStringLiteral("LocationURL"),
               tabs_.isEmpty() ? QString() : tabs_.constLast().address);
    all.insert(QStringLiteral("HWND"), Handle());
    for (const char* property : {"Left", "Top", "Width", "Height"}) {
      all.insert(QLatin1String(property), bounds.value(BoundOf(QLatin1String(property))).toInt());
    }
    for (const Bar& bar : kBars) {
      all.insert(QLatin1String(bar.property), BarValue(bar));
    }
    Reply(call, all);
  });
}

void ChromiumWindow::Set(const QDBusMessage& call) {
  const QList<QVariant> arguments = call.arguments();
  const QString interface = arguments.at(0).toString();
  const QString property = arguments.at(1).toString();
  const QVariant value = arguments.at(2).value<QDBusVariant>().variant();
  if (!interface.isEmpty() && interface != QLatin1String(kBrowserInterface)) {
    Fail(call, kUnknownInterface, QStringLiteral("No such interface: %1").arg(interface));
  } else if (property == QLatin1String("LocationURL") || property == QLatin1String("HWND")) {
    Fail(call, kReadOnly, QStringLiteral("%1 is read-only").arg(property));
  } else if (const Bar* bar = FindBar(property)) {
    const std::optional<bool> shown = BooleanOf(value);
    if (!shown) {
      Fail(call, kInvalidArgs, QStringLiteral("%1 takes a boolean or an integer").arg(property));
    } else if (*shown == bar->shown) {
      // Asking for what Chromium shows anyway is no change, so nothing is pretended.
      Reply(call);
    } else {
      Fail(call, kNotSupported, kNoBarSwitches);
    }
  } else if (IsBoundsProperty(property)) {
    const std::optional<qlonglong> number = IntegerOf(value);
    if (!number || *number < std::numeric_limits<int>::min() ||
        *number > std::numeric_limits<int>::max()) {
      Fail(call, kInvalidArgs, QStringLiteral("%1 takes a 32-bit integer").arg(property));
    } else {
      SetBound(call, BoundOf(property), static_cast<int>(*number));
    }
  } else {
    Fail(call, kUnknownProperty, QStringLiteral("No such property: %1").arg(property));
  }
}

void ChromiumWindow::SetBound(const QDBusMessage& call, const QString& bound, int value) {
  bounds_ = QJsonObject();
  // A maximised, minimised or full-screen window keeps its bounds until it is normal
  // again; asking for the normal state with the bound restores it first.
  const QJsonObject params{
      {QStringLiteral("windowId"), windowId_},
      {QStringLiteral("bounds"),
       QJsonObject{{bound, value}, {QStringLiteral("windowState"), QStringLiteral("normal")}}}};
  QPointer<ChromiumWindow> self(this);
  pipe_->Send(QStringLiteral("Browser.setWindowBounds"), params, QString(),
              [self, call](const QJsonObject&, const QString& error) {
                if (self == nullptr) {
                  return;
                }
                self->bounds_ = QJsonObject();
                if (!error.isEmpty()) {
                  self->FailDevTools(call, QStringLiteral("Browser.setWindowBounds"), error);
                } else {
                  self->Reply(call);
                }
              });
}

void ChromiumWindow::WithBounds(BoundsReady ready) {
  if (!bounds_.isEmpty() && boundsAge_.elapsed() < kBoundsLifetimeMilliseconds) {
    ready(bounds_, QString());
    return;
  }
  boundsWaiting_.append(std::move(ready));
  if (boundsWaiting_.size() > 1) {
    return;  // one is on its way already
  }
  QPointer<ChromiumWindow> self(this);
  pipe_->Send(QStringLiteral("Browser.getWindowBounds"),
              QJsonObject{{QStringLiteral("windowId"), windowId_}}, QString(),
              [self](const QJsonObject& result, const QString& error) {
                if (self == nullptr) {
                  return;
                }
                const QJsonObject bounds = result.value(QStringLiteral("bounds")).toObject();
                if (error.isEmpty()) {
                  self->bounds_ = bounds;
                  self->boundsAge_.start();
                }
                const QList<BoundsReady> waiting = std::exchange(self->boundsWaiting_, {});
                for (const BoundsReady& each : waiting) {
                  each(bounds, error);
                }
              });
}

void ChromiumWindow::Navigate(const QDBusMessage& call) {
  if (tabs_.isEmpty()) {
    Fail(call, kChromiumFailed, QStringLiteral("Okno nie ma już karty."));
    return;
  }
  const Tab& front = tabs_.constLast();
  if (!front.sessionId.isEmpty()) {
    NavigateTab(front.targetId, front.sessionId, call);
    return;
  }
  // Page commands go to a session of the page's own.
  QPointer<ChromiumWindow> self(this);
  const QString targetId = front.targetId;
  pipe_->Send(
      QStringLiteral("Target.attachToTarget"),
      QJsonObject{{QStringLiteral("targetId"), targetId}, {QStringLiteral("flatten"), true}},
      QString(), [self, call, targetId](const QJsonObject& result, const QString& error) {
        if (self == nullptr) {
          return;
        }
        Tab* tab = self->FindTab(targetId);
        if (!error.isEmpty() || tab == nullptr) {
          self->FailDevTools(call, QStringLiteral("Target.attachToTarget"),
                             error.isEmpty() ? QStringLiteral("karta zniknęła") : error);
          return;
        }
        tab->sessionId = result.value(QStringLiteral("sessionId")).toString();
        self->NavigateTab(targetId, tab->sessionId, call);
      });
}

void ChromiumWindow::NavigateTab(const QString& targetId, const QString& sessionId,
                                 const QDBusMessage& call) {
  const QString address = call.arguments().at(0).toString();
  auto answered = std::make_shared<bool>(false);
  QPointer<ChromiumWindow> self(this);
  // Once Chromium has the navigation, the window shows the new address at once, as the
  // stand-in does; Chromium's own notice of it comes later and wins.
  const auto succeed = [self, call, targetId, address, answered] {
    if (self == nullptr || *answered) {
      return;
    }
    *answered = true;
    self->SetTabAddress(targetId, address);
    self->Reply(call);
  };
  pipe_->Send(QStringLiteral("Page.navigate"), QJsonObject{{QStringLiteral("url"), address}},
              sessionId, [self, call, answered, succeed](const QJsonObject&, const QString& error) {
                if (error.isEmpty()) {
                  succeed();
                } else if (self != nullptr && !*answered) {
                  *answered = true;
                  self->FailDevTools(call, QStringLiteral("Page.navigate"), error);
                }
              });
  QTimer::singleShot(kNavigateWaitMilliseconds, this, succeed);
}

void ChromiumWindow::Close() {
  for (const Tab& tab : std::as_const(tabs_)) {
    pipe_->Send(QStringLiteral("Target.closeTarget"),
                QJsonObject{{QStringLiteral("targetId"), tab.targetId}}, QString(),
                [](const QJsonObject&, const QString& error) {
                  if (!error.isEmpty()) {
                    std::fprintf(stderr, "kafran-chromium: a tab would not close: %s\n",
                                 qPrintable(error));
                  }
                });
  }
}

void ChromiumWindow::Reply(const QDBusMessage& call, const QVariant& value) {
  if (call.isReplyRequired()) {
    connection_.send(value.isValid() ? call.createReply(value) : call.createReply());
  }
}

void ChromiumWindow::Fail(const QDBusMessage& call, const QString& name, const QString& text) {
  if (call.isReplyRequired()) {
    connection_.send(call.createErrorReply(name, text));
  }
}

void ChromiumWindow::FailDevTools(const QDBusMessage& call, const QString& command,
                                  const QString& error) {
  Fail(call, kChromiumFailed,
       QStringLiteral("Chromium nie wykonał %1: %2").arg(command, Short(error)));
}
