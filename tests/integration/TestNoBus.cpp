// Without a session bus: its own program, since the bus library keeps the first
// address it reads for the rest of the process.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include "CapturedError.h"
#include "CoShellWindows.h"
#include "Errors.h"
#include "Messages.h"

namespace {

class NoBusTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kafran-no-bus", 1);
  }
};

TEST_F(NoBusTest, CreateRaisesEOleSysErrorWithTheBusReason) {
  const CapturedError error = CaptureError([] { CoShellWindows::Create(); });
  EXPECT_EQ(error.className, "EOleSysError");
  EXPECT_EQ(error.message,
            "Nie można połączyć się z magistralą sesji „unix:path=/nonexistent/kafran-no-bus”: "
            "magistrala sesji nie działa.");
}

TEST_F(NoBusTest, PostMessageFailsWithTheReason) {
  SetLastError(0);
  EXPECT_EQ(PostMessageA(reinterpret_cast<HWND>(std::uintptr_t{42}), WM_SYSCOMMAND, SC_CLOSE, 0),
            FALSE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ENOTCONN));
}

}  // namespace
