/*
 * Looks up atoms by name and reaches the X connection that Qt holds.
 */
#include "Xcb.h"

#include <QGuiApplication>

// Waits for the server's reply, so each call costs a round trip.
xcb_atom_t InternAtom(xcb_connection_t* connection, std::string_view name) {
  const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data()),
      nullptr));
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_NONE);
}

xcb_connection_t* QtXcbConnection() {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}
