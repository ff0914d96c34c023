// Kafran's own window and the stand-in browser choose X11 under a Wayland session with
// XWayland, whatever Qt would pick or QT_QPA_PLATFORM says, and leave alone the sessions
// and platforms where that would be wrong.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include "X11UnderWayland.h"

namespace {

struct Session {
  const char* name;
  const char* waylandDisplay;
  const char* sessionType;
  const char* display;
  const char* platformBefore;
  const char* platformAfter;
};

void Put(const char* variable, const char* value) {
  if (value == nullptr) {
    qunsetenv(variable);
  } else {
    qputenv(variable, value);
  }
}

TEST(X11UnderWayland, QtIsToldToUseXWaylandWhereThereIsOne) {
  for (const Session& session : {
           Session{"GNOME on Wayland, Qt left to choose", "wayland-0", "wayland", ":1", nullptr,
                   "xcb"},
           Session{"sway, the user asked for Wayland", "wayland-1", nullptr, ":2", "wayland",
                   "xcb"},
           Session{"only the session type says Wayland", nullptr, "wayland", ":0", nullptr, "xcb"},
           Session{"Wayland without XWayland", "wayland-0", "wayland", nullptr, nullptr, nullptr},
           Session{"X11", nullptr, "x11", ":0", "wayland", "wayland"},
           Session{"tests drawing nowhere", "wayland-0", "wayland", ":1", "offscreen", "offscreen"},
       }) {
    SCOPED_TRACE(session.name);
    Put("WAYLAND_DISPLAY", session.waylandDisplay);
    Put("XDG_SESSION_TYPE", session.sessionType);
    Put("DISPLAY", session.display);
    Put("QT_QPA_PLATFORM", session.platformBefore);
    PreferX11UnderWayland();
    if (session.platformAfter == nullptr) {
      EXPECT_FALSE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));
    } else {
      EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray(session.platformAfter));
    }
  }
}

}  // namespace
