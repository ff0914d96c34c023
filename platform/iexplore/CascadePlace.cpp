#include "CascadePlace.h"

#include <cstdint>
#include <cstring>

#include "Xcb.h"

namespace {

// About the height of a title bar, as the step between Windows' own cascaded windows.
constexpr int kStep = 26;
// More steps than any screen has room for: a larger slot on the root window is not ours
// and starts the cascade again.
constexpr uint32_t kMostSlots = 1024;

QPoint PlaceOf(uint32_t slot, const QRect& workArea) {
  const int steps = static_cast<int>(slot) + 1;
  return workArea.topLeft() + QPoint(steps * kStep, steps * kStep);
}

bool Fits(uint32_t slot, const QSize& size, const QRect& workArea) {
  const QPoint place = PlaceOf(slot, workArea);
  return place.x() + size.width() <= workArea.x() + workArea.width() &&
         place.y() + size.height() <= workArea.y() + workArea.height();
}

}  // namespace

QPoint TakeCascadePlace(xcb_connection_t* connection, const QSize& size, const QRect& workArea) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const xcb_atom_t lastSlot = InternAtom(connection, "_KAFRAN_IEXPLORE_CASCADE");
  // Browsers opened together each read and write the last slot; holding the server makes
  // the two one step, so no two of them take the same place.
  xcb_grab_server(connection);
  const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, root, lastSlot, XCB_ATOM_CARDINAL, 0, 1),
      nullptr));
  uint32_t slot = 0;
  if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 4) {
    std::memcpy(&slot, xcb_get_property_value(reply.get()), sizeof slot);
    slot = slot + 1 < kMostSlots && Fits(slot + 1, size, workArea) ? slot + 1 : 0;
  }
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, lastSlot, XCB_ATOM_CARDINAL, 32, 1,
                      &slot);
  xcb_ungrab_server(connection);
  xcb_flush(connection);
  return PlaceOf(slot, workArea);
}
