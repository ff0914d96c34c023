// Kafran's collection on Windows against the hosts' windows in the Running Object Table:
// real publisher processes (tests/windows/publisher/) serve IWebBrowser2 through the type
// library's marshalling, as a host does, and the real CoCreateInstance finds the tests'
// ShellWindows registered in this process. Run in a Wine prefix of its own, so that no
// other test's objects are in its table.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "Apartment.h"
#include "CapturedError.h"
#include "CoShellWindows.h"
#include "HostPublisher.h"
#include "Messages.h"
#include "Przegladarki.h"
#include "ShellWindowsServer.h"
#include "WinTypes.h"

namespace {

using Window = HostPublisher::Window;

// Every row a refresh gives, then what it raised.
struct Refresh {
  std::vector<TOkienko> rows;
  CapturedError error;
};

Refresh Refreshed(IShellWindows& windows) {
  Refresh refresh;
  refresh.error = CaptureError([&] {
    Przegladarki::OdswiezListe(windows,
                               [&refresh](const TOkienko& row) { refresh.rows.push_back(row); });
  });
  return refresh;
}

std::vector<std::string> Addresses(const std::vector<TOkienko>& rows) {
  std::vector<std::string> addresses;
  for (const TOkienko& row : rows) {
    addresses.push_back(row.Adres);
  }
  return addresses;
}

// Counts a fresh collection until it has the number of windows, for at most half a
// minute: a window's entry leaves the table a moment after the window closes.
bool FreshCountReaches(int expected) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (CoShellWindows::Create()->Count() == expected) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool IsGoneCode(std::optional<std::int64_t> code) {
  // RPC_E_DISCONNECTED, RPC_S_SERVER_UNAVAILABLE, RPC_S_CALL_FAILED, and the test
  // object's own answer for a destroyed window (ERROR_INVALID_WINDOW_HANDLE).
  for (const std::uint32_t gone : {0x80010108U, 0x800706BAU, 0x800706BEU, 0x80070578U}) {
    if (code == static_cast<std::int32_t>(gone)) {
      return true;
    }
  }
  return false;
}

class HostWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(apartment_.Entered());
    ASSERT_TRUE(shell_.Registered());
  }

  Apartment apartment_;
  ShellWindowsServer shell_;
};

// The shell's windows come first, then each host's windows by their serial (9 before 10,
// whatever order they were published in), the hosts in the order they started; every
// address and rectangle crosses from the publisher's process.
TEST_F(HostWindows, ListsTheShellsWindowsThenEachHostsInOrder) {
  shell_.AddWindow("http://shell.example/");
  const HostPublisher first({{10, "http://first.example/10", 100, 120, 400, 300},
                             {9, "http://first.example/9", -20, 40, 500, 350}});
  const HostPublisher second({{1, "http://second.example/ą?q=a b", 300, 200, 420, 310}});
  const Refresh refresh = Refreshed(*CoShellWindows::Create());
  EXPECT_EQ(refresh.error, CapturedError{});
  EXPECT_EQ(Addresses(refresh.rows),
            (std::vector<std::string>{"http://shell.example/", "http://first.example/9",
                                      "http://first.example/10", "http://second.example/ą?q=a b"}));
  ASSERT_EQ(refresh.rows.size(), 4U);
  EXPECT_EQ(refresh.rows[1], (TOkienko{"http://first.example/9", "-20", "40", "500", "350"}));
  EXPECT_EQ(refresh.rows[3],
            (TOkienko{"http://second.example/ą?q=a b", "300", "200", "420", "310"}));
}

// Item(i) means the same window from one Count to the next, even after a window before
// it has closed; the closed one answers "okna już nie ma", and the next Count leaves it
// out.
TEST_F(HostWindows, PositionsHoldUntilTheNextCount) {
  const HostPublisher host({{1, "http://a.example/", 10, 10, 300, 200},
                            {2, "http://b.example/", 40, 40, 300, 200},
                            {3, "http://c.example/", 70, 70, 300, 200}});
  const InterfacePtr<IShellWindows> windows = CoShellWindows::Create();
  ASSERT_EQ(windows->Count(), 3);
  PostMessageA(Przegladarki::WezOkno(*windows, 1)->HWND(), WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_TRUE(FreshCountReaches(2));

  EXPECT_EQ(Przegladarki::WezOkno(*windows, 0)->LocationURL(), u"http://a.example/");
  EXPECT_EQ(Przegladarki::WezOkno(*windows, 2)->LocationURL(), u"http://c.example/");
  const CapturedError closed =
      CaptureError([&] { Przegladarki::WezOkno(*windows, 1)->LocationURL(); });
  EXPECT_EQ(closed.className, "EOleSysError");
  EXPECT_EQ(closed.message,
            "Nie można odczytać właściwości LocationURL okna przeglądarki nr 2: okna już nie ma.");
  EXPECT_TRUE(IsGoneCode(closed.code)) << ::testing::PrintToString(closed);

  ASSERT_EQ(windows->Count(), 2);
  EXPECT_EQ(Przegladarki::WezOkno(*windows, 1)->LocationURL(), u"http://c.example/");
  EXPECT_EQ(windows->Item(2), nullptr);
}

// A host killed between Count and Item: the windows before it answer, then its first call
// fails as a vanished window does on the session bus; the next Count holds no stale entry.
TEST_F(HostWindows, AHostKilledAfterTheCountIsGone) {
  const HostPublisher staying({{1, "http://staying.example/", 10, 10, 300, 200}});
  HostPublisher killed({{1, "http://killed.example/", 40, 40, 300, 200},
                        {2, "http://killed.example/2", 70, 70, 300, 200}});
  const InterfacePtr<IShellWindows> windows = CoShellWindows::Create();
  ASSERT_EQ(windows->Count(), 3);
  killed.Kill();

  EXPECT_EQ(Przegladarki::WezOkno(*windows, 0)->LocationURL(), u"http://staying.example/");
  for (int index : {1, 2}) {
    SCOPED_TRACE(index);
    const CapturedError error = CaptureError([&] {
      const InterfacePtr<IWebBrowser2> window = Przegladarki::WezOkno(*windows, index);
      window->SetLeft(5);
    });
    EXPECT_EQ(error.className, "EOleSysError");
    EXPECT_EQ(error.message, "Nie można ustawić właściwości Left okna przeglądarki nr " +
                                 std::to_string(index + 1) + ": okna już nie ma.");
    EXPECT_TRUE(IsGoneCode(error.code)) << ::testing::PrintToString(error);
  }
  EXPECT_TRUE(FreshCountReaches(1));
}

// "Zamknij wszystkie okienka" reaches every window of every host, though each host takes
// a window out of the table as soon as it closes: both publishers end with their last
// window.
TEST_F(HostWindows, CloseAllClosesEveryWindow) {
  const HostPublisher first({{1, "http://one.example/", 10, 10, 300, 200},
                             {2, "http://two.example/", 40, 40, 300, 200},
                             {3, "http://three.example/", 70, 70, 300, 200}});
  const HostPublisher second({{1, "http://four.example/", 100, 100, 300, 200},
                              {2, "http://five.example/", 130, 130, 300, 200}});
  const InterfacePtr<IShellWindows> windows = CoShellWindows::Create();
  Przegladarki::ZamknijWszystkie(*windows);
  EXPECT_TRUE(first.Ended(30000));
  EXPECT_TRUE(second.Ended(30000));
  EXPECT_EQ(windows->Count(), 0);
}

// Without the shell's collection (Wine has none that counts), the hosts' windows are
// listed alone; with no host either, the shell's own error says why nothing is listed.
TEST(HostWindowsWithoutTheShell, ListsTheHostsAloneAndRaisesTheShellsErrorWithoutThem) {
  const Apartment apartment;
  ASSERT_TRUE(apartment.Entered());
  {
    const HostPublisher host({{1, "http://alone.example/", 10, 10, 300, 200}});
    const Refresh refresh = Refreshed(*CoShellWindows::Create());
    EXPECT_EQ(refresh.error, CapturedError{});
    EXPECT_EQ(Addresses(refresh.rows), std::vector<std::string>{"http://alone.example/"});
  }
  const CapturedError error = CaptureError([] { CoShellWindows::Create()->Count(); });
  EXPECT_EQ(error.className, "EOleSysError");
  EXPECT_TRUE(error.code == REGDB_E_CLASSNOTREG || error.code == E_NOTIMPL)
      << ::testing::PrintToString(error);
}

}  // namespace
