/*
 * Answers D-Bus calls on the browser window. handleMessage gives the shared router a set of
 * callbacks, which read and write the window through Property, SetBound and SetBar and send their
 * own replies. With a placement refusal given at construction, the callbacks that touch the frame
 * answer with it, while the address, the bars and closing go on working.
 */
#include "StandInObject.h"

#include "BrowserWindowCalls.h"
#include "BusProtocol.h"

namespace {

// Empty for a name that is not a bar, which lets Property go on to the frame's sides. The other
// callers dereference the result, so they may pass only these four names.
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

FrameRectangle FrameOf(BrowserWindow& window) {
  const QRect frame = window.Frame();
  return {frame.x(), frame.y(), frame.width(), frame.height()};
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
  // A caller that wants no reply gets neither result nor error, though the call itself still runs.
  const auto answer = [&](const QDBusMessage& reply) {
    if (message.isReplyRequired()) {
      connection.send(reply);
    }
  };
  // Dereferences placementRefusal_, so it may run only where a refusal is known to exist.
  const auto refuse = [&] {
    answer(message.createErrorReply(QLatin1String(kBrowserErrorNoPlacement), *placementRefusal_));
  };
  RouteBrowserWindowCall(
      message,
      {.get =
           [&](const QString& property) {
             // Only the frame's properties are refused here; the address, handle and bars can
             // still be read singly.
             if (placementRefusal_ && IsBoundsProperty(property)) {
               refuse();
             } else if (const QVariant value = Property(property); value.isValid()) {
               answer(message.createReply(Wrapped(value)));
             } else {
               answer(message.createErrorReply(
                   kUnknownProperty, QStringLiteral("No such property: %1").arg(property)));
             }
           },
       .getAll =
           [&] {
             // The full set includes the frame, so a refusal fails the whole call and no partial
             // set is sent.
             if (placementRefusal_) {
               refuse();
               return;
             }
             answer(message.createReply(WindowProperties(
                 FrameOf(*window_), window_->Address(), window_->Handle(),
                 [this](const QString& bar) { return window_->IsBarShown(*BarNamed(bar)); })));
           },
       .setBound =
           [&](const QString& property, int value) {
             if (placementRefusal_) {
               refuse();
               return;
             }
             SetBound(*EdgeOf(property), value);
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
  // True tells QtDBus the message is dealt with, so it sends no error of its own.
  return true;
}

// An invalid QVariant means an unknown name; an empty address still makes a valid one and is
// answered as a value.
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
  if (const std::optional<FrameEdge> edge = EdgeOf(property)) {
    return SideOf(FrameOf(*window_), *edge);
  }
  return {};
}

// The window keeps the other three values: with 10, 20, 800, 600 last asked for, Width 500 asks
// for 10, 20, 500, 600.
void StandInObject::SetBound(FrameEdge edge, int value) const {
  switch (edge) {
    case FrameEdge::Left:
      window_->SetFrameLeft(value);
      break;
    case FrameEdge::Top:
      window_->SetFrameTop(value);
      break;
    case FrameEdge::Width:
      window_->SetFrameWidth(value);
      break;
    case FrameEdge::Height:
      window_->SetFrameHeight(value);
      break;
  }
}

void StandInObject::SetBar(const QString& property, bool shown) const {
  window_->ShowBar(*BarNamed(property), shown);
}
