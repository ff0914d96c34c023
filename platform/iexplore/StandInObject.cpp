#include "StandInObject.h"

#include <QDBusVariant>

#include "BrowserWindowCalls.h"
#include "BusProtocol.h"

namespace {

std::optional<BrowserWindow::Bar> BarNamed(const QString& property) {
  if (property == QLatin1String("AddressBar")) {
    return BrowserWindow::Bar::Address;
  }
  if (property == QLatin1String("ToolBar")) {
    return BrowserWindow::Bar::Tool;
  }
  if (property == QLatin1String("StatusBar")) {
    return BrowserWindow::Bar::Status;
  }
  if (property == QLatin1String("MenuBar")) {
    return BrowserWindow::Bar::Menu;
  }
  return std::nullopt;
}

}  // namespace

StandInObject::StandInObject(BrowserWindow* window, std::optional<QString> placementRefusal)
    : QDBusVirtualObject(window), window_(window), placementRefusal_(std::move(placementRefusal)) {}

QString StandInObject::introspect(const QString& /*path*/) const {
  return BrowserWindowIntrospection();
}

bool StandInObject::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
  if (message.interface() == kIntrospectableInterface) {
    // QtDBus builds the document from introspect().
    return false;
  }
  const auto answer = [&](const QDBusMessage& reply) {
    if (message.isReplyRequired()) {
      connection.send(reply);
    }
  };
  const auto refuse = [&] {
    answer(message.createErrorReply(QLatin1String(kBrowserErrorNoPlacement), *placementRefusal_));
  };
  const auto wrapped = [](const QVariant& value) {
    return QVariant::fromValue(QDBusVariant(value));
  };
  RouteBrowserWindowCall(
      message,
      {.get =
           [&](const QString& property) {
             if (placementRefusal_ && IsBoundsProperty(property)) {
               refuse();
             } else if (const QVariant value = Property(property); value.isValid()) {
               answer(message.createReply(wrapped(value)));
             } else {
               answer(message.createErrorReply(
                   kUnknownProperty, QStringLiteral("No such property: %1").arg(property)));
             }
           },
       .getAll =
           [&] {
             if (placementRefusal_) {
               refuse();
               return;
             }
             // One look at the frame for its four sides.
             const QRect frame = window_->Frame();
             QVariantMap all{{QStringLiteral("LocationURL"), window_->Address()},
                             {QStringLiteral("HWND"), window_->Handle()},
                             {QStringLiteral("Left"), frame.x()},
                             {QStringLiteral("Top"), frame.y()},
                             {QStringLiteral("Width"), frame.width()},
                             {QStringLiteral("Height"), frame.height()}};
             for (const QString& bar : BarProperties()) {
               all.insert(bar, Property(bar));
             }
             answer(message.createReply(all));
           },
       .setBound =
           [&](const QString& property, int value) {
             if (placementRefusal_) {
               refuse();
               return;
             }
             SetBound(property, value);
             answer(message.createReply());
           },
       .navigate =
           [&](const QString& address) {
             window_->Navigate(address);
             answer(message.createReply());
           },
       .close = [this] { window_->CloseSoon(); },
       .reply = [&] { answer(message.createReply()); },
       .fail = [&](const QString& name,
                   const QString& text) { answer(message.createErrorReply(name, text)); },
       .noBarSwitches = QString(),
       .setBar =
           [&](const QString& property, bool shown) {
             SetBar(property, shown);
             answer(message.createReply());
           },
       .checksAddresses = false});
  return true;
}

QVariant StandInObject::Property(const QString& property) const {
  if (property == QLatin1String("LocationURL")) {
    return window_->Address();
  }
  if (property == QLatin1String("HWND")) {
    return window_->Handle();
  }
  if (const std::optional<BrowserWindow::Bar> bar = BarNamed(property)) {
    return BarValue(property, window_->IsBarShown(*bar));
  }
  const QRect frame = window_->Frame();
  if (property == QLatin1String("Left")) {
    return frame.x();
  }
  if (property == QLatin1String("Top")) {
    return frame.y();
  }
  if (property == QLatin1String("Width")) {
    return frame.width();
  }
  if (property == QLatin1String("Height")) {
    return frame.height();
  }
  return {};
}

void StandInObject::SetBound(const QString& property, int value) const {
  if (property == QLatin1String("Left")) {
    window_->SetFrameLeft(value);
  } else if (property == QLatin1String("Top")) {
    window_->SetFrameTop(value);
  } else if (property == QLatin1String("Width")) {
    window_->SetFrameWidth(value);
  } else {
    window_->SetFrameHeight(value);
  }
}

void StandInObject::SetBar(const QString& property, bool shown) const {
  window_->ShowBar(*BarNamed(property), shown);
}
