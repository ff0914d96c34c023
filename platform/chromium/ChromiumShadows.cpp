#include "ChromiumShadows.h"

#include <QList>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

// xcb hands out replies that the caller frees with free().
struct ReplyFree {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, ReplyFree>;

xcb_atom_t Atom(xcb_connection_t* connection, std::string_view name) {
  // Made where nobody has made it yet: on a fresh XWayland the compositor and Chromium
  // make theirs only after the bridge has asked, and an atom that was not there at the
  // start must still be read later.
  const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data()),
      nullptr));
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_NONE);
}

xcb_get_property_cookie_t AskCardinals(xcb_connection_t* connection, xcb_window_t window,
                                       xcb_atom_t property, uint32_t count) {
  return xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, count);
}

// The 32-bit values of a property, none when the window has none or it is not one.
QList<uint32_t> Cardinals(xcb_connection_t* connection, xcb_get_property_cookie_t cookie) {
  const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
  QList<uint32_t> values;
  if (!reply || reply->format != 32) {
    return values;
  }
  const int length = xcb_get_property_value_length(reply.get()) / 4;
  values.resize(length);
  if (length > 0) {
    std::memcpy(values.data(), xcb_get_property_value(reply.get()), sizeof(uint32_t) * length);
  }
  return values;
}

}  // namespace

ChromiumShadows::ChromiumShadows() {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection) != 0) {
    xcb_disconnect(connection);
    return;
  }
  xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber && screen.rem > 0; ++i) {
    xcb_screen_next(&screen);
  }
  if (screen.rem == 0) {
    xcb_disconnect(connection);
    return;
  }
  connection_ = connection;
  root_ = screen.data->root;
  compositorSelection_ = Atom(connection_, "_NET_WM_CM_S" + std::to_string(screenNumber));
  clientList_ = Atom(connection_, "_NET_CLIENT_LIST");
  pidAtom_ = Atom(connection_, "_NET_WM_PID");
  extentsAtom_ = Atom(connection_, "_GTK_FRAME_EXTENTS");
}

ChromiumShadows::~ChromiumShadows() {
  if (connection_ != nullptr) {
    xcb_disconnect(connection_);
  }
}

std::optional<ChromiumShadows::Extents> ChromiumShadows::Of(const FrameRectangle& bounds) const {
  // Without the atoms (a server that gave none), no shadow is known. Without a compositor
  // (openbox), what Chromium announces is a border it paints, which is seen: only a
  // compositor, which owns the selection, shows a shadow.
  if (connection_ == nullptr || extentsAtom_ == XCB_NONE || clientList_ == XCB_NONE ||
      pidAtom_ == XCB_NONE || compositorSelection_ == XCB_NONE ||
      xcb_connection_has_error(connection_) != 0) {
    return Extents{};
  }
  const Reply<xcb_get_selection_owner_reply_t> compositor(xcb_get_selection_owner_reply(
      connection_, xcb_get_selection_owner(connection_, compositorSelection_), nullptr));
  if (!compositor || compositor->owner == XCB_NONE) {
    return Extents{};
  }
  constexpr uint32_t kMostWindows = 1 << 16;
  const QList<uint32_t> clients =
      Cardinals(connection_, AskCardinals(connection_, root_, clientList_, kMostWindows));
  // Every question goes out before the first answer is read: one wait for all.
  struct Asked {
    xcb_window_t window;
    xcb_get_property_cookie_t pid;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t place;
    xcb_get_property_cookie_t extents;
  };
  QList<Asked> asked;
  asked.reserve(clients.size());
  for (const uint32_t window : clients) {
    asked.append({window, AskCardinals(connection_, window, pidAtom_, 1),
                  xcb_get_geometry(connection_, window),
                  xcb_translate_coordinates(connection_, window, root_, 0, 0),
                  AskCardinals(connection_, window, extentsAtom_, 4)});
  }
  std::optional<Extents> found;
  bool disagree = false;
  for (const Asked& each : asked) {
    const QList<uint32_t> pid = Cardinals(connection_, each.pid);
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection_, each.geometry, nullptr));
    const Reply<xcb_translate_coordinates_reply_t> place(
        xcb_translate_coordinates_reply(connection_, each.place, nullptr));
    const QList<uint32_t> extents = Cardinals(connection_, each.extents);
    if (pid.size() != 1 || pid.front() != pid_ || !geometry || !place ||
        FrameRectangle{place->dst_x, place->dst_y, geometry->width, geometry->height} != bounds) {
      continue;
    }
    Extents shadow;
    if (extents.size() == 4) {
      shadow = {static_cast<int>(extents[0]), static_cast<int>(extents[1]),
                static_cast<int>(extents[2]), static_cast<int>(extents[3])};
    }
    disagree = disagree || (found && *found != shadow);
    found = shadow;
  }
  if (disagree) {
    return std::nullopt;
  }
  return found;
}

FrameRectangle ChromiumShadows::Inside(const FrameRectangle& bounds, const Extents& shadow) {
  return {bounds.left + shadow.left, bounds.top + shadow.top,
          bounds.width - shadow.left - shadow.right, bounds.height - shadow.top - shadow.bottom};
}

FrameRectangle ChromiumShadows::Around(const FrameRectangle& visible, const Extents& shadow) {
  return {visible.left - shadow.left, visible.top - shadow.top,
          visible.width + shadow.left + shadow.right, visible.height + shadow.top + shadow.bottom};
}
