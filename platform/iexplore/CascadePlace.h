#pragma once

#include <xcb/xcb.h>

#include <QPoint>
#include <QRect>
#include <QSize>

// Takes the desktop's next place for a new window's frame, the way Windows places the
// new top-level windows it is not told where to put: each a step lower and to the right
// of the one opened before it, starting again at the top left of the work area before a
// window of this size would cross the area's right or bottom edge. The last place taken
// is kept on the root window, so browsers in separate processes follow one another.
QPoint TakeCascadePlace(xcb_connection_t* connection, const QSize& size, const QRect& workArea);
