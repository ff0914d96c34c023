#include "X11Frame.h"

#include <QByteArray>
#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "Xcb.h"

namespace {

// WM_NORMAL_HINTS (ICCCM 4.1.2.3): eighteen 32-bit fields, the gravity the last of them,
// valid once its flag is set.
constexpr std::size_t kSizeHintsFields = 18;
constexpr std::size_t kGravityField = 17;
constexpr uint32_t kGravityFlag = 1U << 9U;

// The protocol carries coordinates as signed numbers in unsigned fields.
uint32_t ToWire(int value) {
  return static_cast<uint32_t>(static_cast<int32_t>(value));
}

}  // namespace

X11Frame::X11Frame(xcb_connection_t* connection, xcb_window_t window)
    : connection_(connection), window_(window) {
  frameExtents_ = InternAtom(connection_, "_NET_FRAME_EXTENTS");
  const XcbReply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window_), nullptr));
  if (geometry) {
    root_ = geometry->root;
  }
  QCoreApplication::instance()->installNativeEventFilter(this);
}

X11Frame::~X11Frame() {
  QCoreApplication::instance()->removeNativeEventFilter(this);
}

QRect X11Frame::Read() const {
  // Both questions go out before either answer is awaited: one round trip.
  const xcb_get_geometry_cookie_t sizeCookie = xcb_get_geometry(connection_, window_);
  const xcb_translate_coordinates_cookie_t placeCookie =
      xcb_translate_coordinates(connection_, window_, root_, 0, 0);
  const XcbReply<xcb_get_geometry_reply_t> size(
      xcb_get_geometry_reply(connection_, sizeCookie, nullptr));
  const XcbReply<xcb_translate_coordinates_reply_t> place(
      xcb_translate_coordinates_reply(connection_, placeCookie, nullptr));
  if (!size || !place) {
    return {};
  }
  const QRect inside(place->dst_x, place->dst_y, size->width, size->height);
  return inside.marginsAdded(Extents());
}

void X11Frame::Place(const QRect& frame) {
  const QMargins extents = Extents();
  AskForFramePosition();
  const std::array<uint32_t, 4> values = {
      ToWire(frame.x()), ToWire(frame.y()),
      ToWire(std::max(frame.width() - extents.left() - extents.right(), 1)),
      ToWire(std::max(frame.height() - extents.top() - extents.bottom(), 1))};
  xcb_configure_window(connection_, window_,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                           XCB_CONFIG_WINDOW_HEIGHT,
                       values.data());
  xcb_flush(connection_);
}

bool X11Frame::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) {
  if (eventType != QByteArrayLiteral("xcb_generic_event_t")) {
    return false;
  }
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The high bit marks an event another client sent, as a window manager does when it
  // moves the frame around an unchanged window.
  switch (event->response_type & 0x7FU) {
    case XCB_CONFIGURE_NOTIFY:
      if (reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window == window_ &&
          OnConfigured) {
        OnConfigured();
      }
      break;
    case XCB_PROPERTY_NOTIFY: {
      const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
      if (change->window == window_ && change->atom == frameExtents_ && OnExtentsChanged) {
        OnExtentsChanged();
      }
      break;
    }
    default:
      break;
  }
  return false;
}

// _NET_FRAME_EXTENTS: left, right, top, bottom, set by a window manager that frames the
// window.
QMargins X11Frame::Extents() const {
  const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection_,
      xcb_get_property(connection_, 0, window_, frameExtents_, XCB_ATOM_CARDINAL, 0, 4), nullptr));
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16) {
    return {};
  }
  std::array<uint32_t, 4> edges{};
  std::memcpy(edges.data(), xcb_get_property_value(reply.get()), sizeof edges);
  return {static_cast<int>(edges[0]), static_cast<int>(edges[2]), static_cast<int>(edges[1]),
          static_cast<int>(edges[3])};
}

// With north-west gravity a window manager puts the frame's outer corner, not the
// window's inside, at the position asked for (ICCCM 4.1.2.3), so a move needs no
// knowledge of the title bar's height. Qt sets the gravity after its own last move, so
// it is asked for again before every request.
void X11Frame::AskForFramePosition() {
  const XcbReply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(connection_,
                             xcb_get_property(connection_, 0, window_, XCB_ATOM_WM_NORMAL_HINTS,
                                              XCB_ATOM_WM_SIZE_HINTS, 0, kSizeHintsFields),
                             nullptr));
  std::array<uint32_t, kSizeHintsFields> hints{};
  if (reply && reply->format == 32) {
    const auto length = std::min(
        static_cast<std::size_t>(xcb_get_property_value_length(reply.get())), sizeof hints);
    std::memcpy(hints.data(), xcb_get_property_value(reply.get()), length);
  }
  if ((hints[0] & kGravityFlag) != 0 && hints[kGravityField] == XCB_GRAVITY_NORTH_WEST) {
    return;
  }
  hints[0] |= kGravityFlag;
  hints[kGravityField] = XCB_GRAVITY_NORTH_WEST;
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NORMAL_HINTS,
                      XCB_ATOM_WM_SIZE_HINTS, 32, kSizeHintsFields, hints.data());
}
