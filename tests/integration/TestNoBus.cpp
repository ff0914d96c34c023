// Without a session bus: its own program, since the bus library keeps the first
// address it reads for the rest of the process.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include "CoShellWindows.h"
#include "Errors.h"
#include "Exceptions.h"
#include "Messages.h"

namespace {

class NoBusTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kafran-no-bus", 1);
  }
};

TEST_F(NoBusTest, CreateRaisesEOleSysErrorWithTheBusReason) {
  try {
    CoShellWindows::Create();
    FAIL() << "a collection without a bus";
  } catch (const EOleSysError& error) {
    EXPECT_EQ(error.Message(),
              "Nie można połączyć się z magistralą sesji „unix:path=/nonexistent/kafran-no-bus”: "
              "magistrala sesji nie działa.");
  }
}

TEST_F(NoBusTest, PostMessageFailsWithTheReason) {
  SetLastError(0);
  EXPECT_EQ(PostMessageA(reinterpret_cast<HWND>(std::uintptr_t{42}), WM_SYSCOMMAND, SC_CLOSE, 0),
            FALSE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ENOTCONN));
}

}  // namespace
