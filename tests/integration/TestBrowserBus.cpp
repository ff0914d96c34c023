// The collection, its window proxies and PostMessageA against real stand-in browser
// processes and scripted peers, on a private session bus.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "BusProtocol.h"
#include "BusTestSupport.h"
#include "CapturedError.h"
#include "CoShellWindows.h"
#include "Exceptions.h"
#include "IWebBrowser2.h"
#include "Messages.h"
#include "PrivateBus.h"
#include "Przegladarki.h"
#include "ScriptedPeer.h"
#include "StandInBrowser.h"
#include "TemporaryFolder.h"
#include "bus/FirefoxWithoutHost.h"

namespace {

[[maybe_unused]] auto* const environment =
    ::testing::AddGlobalTestEnvironment(new BusTestEnvironment("browser_bus_tests"));

bool WaitForCount(IShellWindows& windows, int count) {
  return WaitUntil([&] { return windows.Count() == count; });
}

// Reads a property of a browser straight off the bus, past the proxy, for what the
// proxy does not read.
QVariant ReadOnBus(const QString& uniqueOrWellKnownName, const QString& property) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      uniqueOrWellKnownName, QLatin1String(kBrowserObjectPath),
      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  call << QLatin1String(kBrowserInterface) << property;
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
  return reply.arguments().value(0).value<QDBusVariant>().variant();
}

class BrowserBusTest : public ::testing::Test {
 protected:
  // Starts a browser and waits until the collection holds one more window.
  StandInBrowser& Start(const QString& address = QString()) {
    const int before = windows_->Count();
    browsers_.push_back(std::make_unique<StandInBrowser>(address));
    EXPECT_TRUE(WaitForCount(*windows_, before + 1)) << "the browser did not join the bus";
    return *browsers_.back();
  }

  InterfacePtr<IShellWindows> windows_ = CoShellWindows::Create();
  std::vector<std::unique_ptr<StandInBrowser>> browsers_;
};

TEST_F(BrowserBusTest, ListsBrowsersInTheOrderTheyJoined) {
  ASSERT_TRUE(WaitForCount(*windows_, 0));
  const std::u16string addresses[] = {u"http://pierwsza.example/", u"http://druga.example/",
                                      u"http://trzecia.example/"};
  for (const auto& address : addresses) {
    Start(QString::fromStdU16String(address));
  }

  ASSERT_EQ(windows_->Count(), 3);
  std::vector<std::uintptr_t> handles;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto window = Window(*windows_, i);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->LocationURL(), addresses[i]);
    handles.push_back(HandleValue(window->HWND()));
  }
  std::sort(handles.begin(), handles.end());
  EXPECT_EQ(std::adjacent_find(handles.begin(), handles.end()), handles.end())
      << "two windows share a handle";
  EXPECT_EQ(windows_->Item(3), nullptr);
  EXPECT_EQ(windows_->Item(-1), nullptr);
}

TEST_F(BrowserBusTest, BlankBrowserReadsAboutBlankAndFollowsNavigate2) {
  Start();
  const auto window = Window(*windows_, 0);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->LocationURL(), u"about:blank");

  // Polish letters and a character outside the Basic Multilingual Plane survive the trip.
  const std::u16string address = u"http://żółw.example/ścieżka?q=\U0001F600";
  window->Navigate2(address);
  EXPECT_EQ(window->LocationURL(), address);
}

TEST_F(BrowserBusTest, FramePropertiesMoveAndSizeTheWindow) {
  Start();
  const Placement placements[] = {
      {"on the primary screen", 120, 80, 640, 480},
      {"left of and above the primary screen", -300, -200, 700, 500},
  };
  for (const Placement& placement : placements) {
    ExpectPlacedAsWritten(*windows_, 0, placement);
  }
}

TEST_F(BrowserBusTest, BarsHideWhileTheMenuBarStays) {
  Start();
  const auto window = Window(*windows_, 0);
  ASSERT_NE(window, nullptr);
  const QString name =
      QLatin1String(kWindowNamePrefix) + QString::number(HandleValue(window->HWND()));

  window->SetAddressBar(false);
  window->SetStatusBar(false);
  window->SetToolBar(0);

  EXPECT_EQ(ReadOnBus(name, QStringLiteral("AddressBar")), QVariant(false));
  EXPECT_EQ(ReadOnBus(name, QStringLiteral("StatusBar")), QVariant(false));
  EXPECT_EQ(ReadOnBus(name, QStringLiteral("ToolBar")), QVariant(0));
  EXPECT_EQ(ReadOnBus(name, QStringLiteral("MenuBar")), QVariant(true));
}

TEST_F(BrowserBusTest, CloseMessageEndsTheBrowser) {
  StandInBrowser& browser = Start();
  Start();
  const auto window = Window(*windows_, 0);
  ASSERT_NE(window, nullptr);

  EXPECT_EQ(PostMessageA(window->HWND(), WM_SYSCOMMAND, SC_CLOSE, 0), TRUE);

  EXPECT_TRUE(browser.EndsNormally());
  EXPECT_TRUE(WaitForCount(*windows_, 1)) << "the closed browser stayed on the bus";
}

// The launcher becomes the stand-in browser where no browser takes the window, in the
// process that was started: the browser's name carries that process's id.
TEST_F(BrowserBusTest, TheStandInBrowserRunsInTheLaunchersProcess) {
  const StandInBrowser& browser = Start();
  EXPECT_TRUE(QDBusConnection::sessionBus().interface()->isServiceRegistered(
      QLatin1String(kBrowserInstancePrefix) + QString::number(browser.ProcessId())));
}

// A launcher without the stand-in's program beside it ends with a reason, opening nothing.
TEST_F(BrowserBusTest, ALauncherWithoutTheStandInBesideItSaysSo) {
  const QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString launcher = folder.filePath(QStringLiteral("iexplore.exe"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(KAFRAN_IEXPLORE), launcher));
  QProcess process;
  process.start(launcher, {QStringLiteral("about:blank")});
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 127);
  EXPECT_TRUE(process.readAllStandardError().contains(
      QFile::encodeName(folder.filePath(QStringLiteral("iexplore-window")))));
  EXPECT_EQ(windows_->Count(), 0);
}

// The action itself, through the real collection: every listed window gets the close
// message and ends, which a fake collection cannot show.
TEST_F(BrowserBusTest, ClosingAllEndsEveryBrowser) {
  StandInBrowser& first = Start();
  StandInBrowser& second = Start(QStringLiteral("http://example.com/"));
  Przegladarki::ZamknijWszystkie(*windows_);
  EXPECT_TRUE(first.EndsNormally());
  EXPECT_TRUE(second.EndsNormally());
  EXPECT_TRUE(WaitForCount(*windows_, 0)) << "a closed browser stayed on the bus";
}

// The stand-in's object introspects as the protocol's interfaces, member for member.
TEST_F(BrowserBusTest, OffersTheProtocolsInterfaces) {
  Start();
  const auto window = Window(*windows_, 0);
  ASSERT_NE(window, nullptr);
  const QString offered =
      Introspect(QLatin1String(kWindowNamePrefix) + QString::number(HandleValue(window->HWND())),
                 QLatin1String(kBrowserObjectPath));

  for (const auto& [interface, xml] : {std::pair{kBrowserInterface, kBrowserInterfaceXml},
                                       std::pair{kWindowInterface, kWindowInterfaceXml}}) {
    SCOPED_TRACE(interface);
    const std::vector<std::string> expected =
        InterfaceMembers(QLatin1String(xml), QLatin1String(interface));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(InterfaceMembers(offered, QLatin1String(interface)), expected);
  }
}

TEST_F(BrowserBusTest, BrowserKilledBetweenCountAndItemFailsWithoutHanging) {
  StandInBrowser& first = Start(QStringLiteral("http://pierwsza.example/"));
  Start(QStringLiteral("http://druga.example/"));
  ASSERT_EQ(windows_->Count(), 2);

  first.Kill();

  // The entry still stands in the snapshot; reaching it fails with the bus's word that
  // the window is gone (or left without replying), not after a timeout of its own.
  const auto gone = Window(*windows_, 0);
  ASSERT_NE(gone, nullptr);
  const CapturedError failure = CaptureError([&] { gone->LocationURL(); });
  EXPECT_TRUE(failure == BusFailure("Nie można odczytać właściwości LocationURL okna "
                                    "przeglądarki nr 1: okna już nie ma.") ||
              failure == BusFailure("Nie można odczytać właściwości LocationURL okna "
                                    "przeglądarki nr 1: okno nie odpowiada."))
      << ::testing::PrintToString(failure);
  const auto alive = Window(*windows_, 1);
  ASSERT_NE(alive, nullptr);
  EXPECT_EQ(alive->LocationURL(), u"http://druga.example/");
  EXPECT_TRUE(WaitForCount(*windows_, 1));
}

// Peers that join in a known order, take their browser names in the reverse order, and
// whose unique names cross a power of ten (":1.9", ":1.10"), where text order and join
// order part.
// The scripts that drive browsers over the bus take the names from one file; every name in
// it is the program's.
TEST(BusNames, TheScriptsNameWhatTheProgramNames) {
  const std::map<std::string, std::string> expected = {
      {"bus_browser_prefix", kBrowserNamePrefix},
      {"bus_instance_prefix", kBrowserInstancePrefix},
      {"bus_browser_path", kBrowserObjectPath},
      {"bus_browser_interface", kBrowserInterface},
      {"bus_bridge_name", kBridgeName}};

  std::ifstream file(KAFRAN_BUS_NAMES);
  ASSERT_TRUE(file.is_open()) << KAFRAN_BUS_NAMES;
  const std::regex assignment(R"(readonly ([a-z_]+)=(\S+))");
  std::map<std::string, std::string> named;
  for (std::string line; std::getline(file, line);) {
    std::smatch match;
    if (std::regex_match(line, match, assignment)) {
      named[match[1]] = match[2];
    }
  }
  EXPECT_EQ(named, expected);
}

TEST(ScriptedPeers, ListedInJoinOrderNotNameOrText) {
  // Every connection takes the next number; fill up to just below a power of ten.
  const auto serialOf = [](const QString& uniqueName) {
    return uniqueName.mid(uniqueName.indexOf(QLatin1Char('.')) + 1).toInt();
  };
  int serial = serialOf(QDBusConnection::sessionBus().baseService());
  int boundary = 10;
  while (boundary - 2 < serial) {
    boundary *= 10;
  }
  while (serial < boundary - 2) {
    const QString name = QStringLiteral("filler-%1").arg(serial);
    serial =
        serialOf(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name).baseService());
    QDBusConnection::disconnectFromBus(name);
  }
  ScriptedPeer peers[3];
  ASSERT_GT(peers[0].UniqueName(), peers[1].UniqueName()) << "the names do not cross the boundary";

  const QString prefix = QLatin1String(kBrowserNamePrefix);
  ASSERT_TRUE(peers[2].Own(prefix + QStringLiteral("scripted1")));
  ASSERT_TRUE(peers[1].Own(prefix + QStringLiteral("scripted2")));
  // A peer with two browser names is one window.
  ASSERT_TRUE(peers[0].Own(prefix + QStringLiteral("scripted3")));
  ASSERT_TRUE(peers[0].Own(prefix + QStringLiteral("scripted4")));
  for (int i = 0; i < 3; ++i) {
    peers[i].Answer(QStringLiteral("LocationURL"), QStringLiteral("peer %1").arg(i));
  }

  // Item before any Count takes a snapshot of its own.
  const auto windows = CoShellWindows::Create();
  const auto first = Window(*windows, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->LocationURL(), u"peer 0");

  ASSERT_EQ(windows->Count(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto window = Window(*windows, i);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->LocationURL(), QStringLiteral("peer %1").arg(i).toStdU16String());
  }
}

// Whatever the peer answers, the caller gets the value, ERangeError or EOleSysError;
// never a wrapped number.
TEST(ScriptedPeers, AnswersAreCheckedAgainstTheirTypes) {
  ScriptedPeer peer;
  ASSERT_TRUE(peer.Own(QLatin1String(kBrowserNamePrefix) + QStringLiteral("scripted")));
  const auto windows = CoShellWindows::Create();
  ASSERT_TRUE(WaitForCount(*windows, 1));
  // A proxy keeps what it read for its step, so each case takes a fresh one.
  const auto window = [&windows] { return Window(*windows, 0); };
  ASSERT_NE(window(), nullptr);

  enum class Outcome { Value, RangeError };
  struct AnswerCase {
    const char* name;
    QVariant answer;
    Outcome outcome;
    std::int64_t expected;
  };
  const AnswerCase cases[] = {
      {"the lowest 32-bit value as int64", QVariant::fromValue(qlonglong(INT_MIN)), Outcome::Value,
       INT_MIN},
      {"one below it", QVariant::fromValue(qlonglong(INT_MIN) - 1), Outcome::RangeError, 0},
      {"the highest 32-bit value as uint32", QVariant::fromValue(uint(INT_MAX)), Outcome::Value,
       INT_MAX},
      {"one above it", QVariant::fromValue(uint(INT_MAX) + 1U), Outcome::RangeError, 0},
      {"a negative int16", QVariant::fromValue(short(-3)), Outcome::Value, -3},
      {"a byte", QVariant::fromValue(uchar(200)), Outcome::Value, 200},
      {"a uint64 beyond 63 bits", QVariant::fromValue(~qulonglong(0)), Outcome::RangeError, 0},
      {"text", QVariant(QStringLiteral("10")), Outcome::RangeError, 0},
      {"a boolean", QVariant(true), Outcome::RangeError, 0},
      {"a double", QVariant(10.0), Outcome::RangeError, 0},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    peer.Answer(QStringLiteral("Left"), testCase.answer);
    if (testCase.outcome == Outcome::Value) {
      EXPECT_EQ(window()->Left(), testCase.expected);
    } else {
      EXPECT_THROW(window()->Left(), ERangeError);
    }
  }

  struct HandleCase {
    const char* name;
    QVariant answer;
    Outcome outcome;
    std::uintptr_t expected;
  };
  const HandleCase handleCases[] = {
      {"a negative handle", QVariant::fromValue(qlonglong(-5)), Outcome::RangeError, 0},
      {"a handle as uint32", QVariant::fromValue(uint(7)), Outcome::Value, 7},
      {"a handle above 32 bits", QVariant::fromValue(qlonglong(1) << 40), Outcome::Value,
       std::uintptr_t(1) << 40},
  };
  for (const auto& testCase : handleCases) {
    SCOPED_TRACE(testCase.name);
    peer.Answer(QStringLiteral("HWND"), testCase.answer);
    if (testCase.outcome == Outcome::Value) {
      EXPECT_EQ(HandleValue(window()->HWND()), testCase.expected);
    } else {
      EXPECT_THROW(window()->HWND(), ERangeError);
    }
  }

  peer.Answer(QStringLiteral("LocationURL"), QVariant(42));
  EXPECT_THROW(window()->LocationURL(), ERangeError);
}

TEST(ScriptedPeers, ErrorRepliesAndSilenceRaiseShortPolishErrorsNamingTheWindow) {
  ScriptedPeer peer;
  ASSERT_TRUE(peer.Own(QLatin1String(kBrowserNamePrefix) + QStringLiteral("scripted")));
  const auto windows = CoShellWindows::Create();
  ASSERT_TRUE(WaitForCount(*windows, 1));

  // Every case fails one property of a peer that answers the others; it never has a
  // Height.
  struct Case {
    const char* name;
    std::function<void()> script;
    std::function<void(IWebBrowser2&)> call;
    std::string message;
  };
  const Case cases[] = {
      {"the peer's own error by its text",
       [&] {
         peer.AnswerError(QStringLiteral("Top"), QStringLiteral("pl.kafran.Test.Error.Broken"),
                          QStringLiteral("Okno się zepsuło."));
       },
       [](IWebBrowser2& w) { w.Top(); },
       "Nie można odczytać właściwości Top okna przeglądarki nr 1: Okno się zepsuło."},
      // A hostile peer's text is cut before anything is done with it.
      {"a megabyte text cut short",
       [&] {
         peer.AnswerError(QStringLiteral("Left"), QStringLiteral("pl.kafran.Test.Error.Long"),
                          QString(10'000'000, QLatin1Char('x')));
       },
       [](IWebBrowser2& w) { w.Left(); },
       "Nie można odczytać właściwości Left okna przeglądarki nr 1: " + std::string(200, 'x') +
           "…."},
      {"the bus's own error in Polish",
       [&] {
         peer.AnswerError(QStringLiteral("HWND"),
                          QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                          QStringLiteral("Rejected send message, 2 matched rules"));
       },
       [](IWebBrowser2& w) { w.HWND(); },
       "Nie można odczytać właściwości HWND okna przeglądarki nr 1: brak uprawnień."},
      // The values come in one answer, but the error names the one that was asked for.
      {"a failing answer to all, while Left was asked",
       [&] {
         peer.AnswerError(QStringLiteral("Width"), QStringLiteral("pl.kafran.Test.Error.Broken"),
                          QStringLiteral("Okno się zepsuło."));
       },
       [](IWebBrowser2& w) { w.Left(); },
       "Nie można odczytać właściwości Left okna przeglądarki nr 1: Okno się zepsuło."},
      {"a property the peer does not have", [] {}, [](IWebBrowser2& w) { w.Height(); },
       "Nie można odczytać właściwości Height okna przeglądarki nr 1: okno nie ma tej "
       "właściwości."},
      // Costs the call's timeout, then fails.
      {"silence", [&] { peer.AnswerNothing(QStringLiteral("Width")); },
       [](IWebBrowser2& w) { w.Width(); },
       "Nie można odczytać właściwości Width okna przeglądarki nr 1: okno nie odpowiada."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    peer.Answer(QStringLiteral("LocationURL"), QStringLiteral("about:blank"));
    for (const char* property : {"Left", "Top", "Width", "HWND"}) {
      peer.Answer(QLatin1String(property), QVariant(7));
    }
    c.script();
    const auto window = Window(*windows, 0);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(CaptureError([&] { c.call(*window); }), BusFailure(c.message));
  }

  // The address alone (an arrange's read of each window it passes over) is asked for alone,
  // which a host answers without its browser: a frame that fails does not touch it.
  peer.AnswerError(QStringLiteral("Width"), QStringLiteral("pl.kafran.Test.Error.Broken"),
                   QStringLiteral("Okno się zepsuło."));
  const auto window = Window(*windows, 0);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->LocationURL(), u"about:blank");
}

// Each answer comes just in time for one call, but all the calls an action makes to one
// window share one timeout: the third read finds none left and fails, instead of the
// window holding the program for as long as it pleases. A write drops what the proxy
// read, so each read after one asks the peer again.
TEST(ScriptedPeers, ABrowserThatAnswersSlowlyCostsOneTimeoutPerWindow) {
  ScriptedPeer peer;
  ASSERT_TRUE(peer.Own(QLatin1String(kBrowserNamePrefix) + QStringLiteral("scripted")));
  for (const char* property : {"Left", "Top", "Width"}) {
    peer.AnswerLate(QLatin1String(property), QVariant(7), 2000);
  }
  const auto windows = CoShellWindows::Create();
  ASSERT_TRUE(WaitForCount(*windows, 1));
  const auto window = Window(*windows, 0);
  ASSERT_NE(window, nullptr);

  EXPECT_EQ(window->Left(), 7);
  window->SetLeft(8);
  EXPECT_EQ(window->Top(), 7);
  window->SetTop(9);
  EXPECT_EQ(CaptureError([&] { window->Width(); }),
            BusFailure("Nie można odczytać właściwości Width okna przeglądarki nr 1: okno nie "
                       "odpowiada."));
  // Nothing is left for a later call to this proxy either; a new step gets a new one,
  // which a peer that has become quick answers in time.
  EXPECT_EQ(CaptureError([&] { window->Height(); }),
            BusFailure("Nie można odczytać właściwości Height okna przeglądarki nr 1: okno nie "
                       "odpowiada."));
  peer.Answer(QStringLiteral("Width"), QVariant(7));
  EXPECT_EQ(Window(*windows, 0)->Left(), 8);
}

// A refresh reads all windows together, yet hands on and raises exactly what reading
// one window after another gives; each action costs the calls it needs and no more.
TEST(ScriptedPeers, RefreshAndArrangeMakeTheirCallsAndFailAsAWalkWouldAtTheFirstFailingWindow) {
  ScriptedPeer peers[3];
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(
        peers[i].Own(QLatin1String(kBrowserNamePrefix) + QStringLiteral("scripted%1").arg(i)));
    peers[i].Answer(QStringLiteral("LocationURL"), QStringLiteral("about:blank"));
    for (const char* property : {"Left", "Top", "Width", "Height"}) {
      peers[i].Answer(QLatin1String(property), QVariant(10 * i));
    }
  }
  const auto windows = CoShellWindows::Create();
  ASSERT_TRUE(WaitForCount(*windows, 3));

  std::vector<TOkienko> rows;
  Przegladarki::OdswiezListe(*windows, [&rows](const TOkienko& row) { rows.push_back(row); });
  EXPECT_EQ(rows, (std::vector<TOkienko>{{"about:blank", "0", "0", "0", "0"},
                                         {"about:blank", "10", "10", "10", "10"},
                                         {"about:blank", "20", "20", "20", "20"}}));
  for (const ScriptedPeer& peer : peers) {
    EXPECT_EQ(peer.Calls(), 1) << "a refresh reads each window with one call";
  }

  // The last window takes the first row: one read of its address, then a navigation and
  // four writes.
  Przegladarki::UstawOkienka(*windows, {{"http://a.example/", "1", "2", "3", "4"}});
  EXPECT_EQ(peers[2].Calls(), 1 + 6);
  EXPECT_EQ(peers[1].Calls(), 1);

  peers[1].AnswerError(QStringLiteral("Top"), QStringLiteral("pl.kafran.Test.Error.Broken"),
                       QStringLiteral("Okno się zepsuło."));
  rows.clear();
  EXPECT_EQ(CaptureError([&] {
              Przegladarki::OdswiezListe(*windows,
                                         [&rows](const TOkienko& row) { rows.push_back(row); });
            }),
            BusFailure("Nie można odczytać właściwości LocationURL okna przeglądarki nr 2: Okno "
                       "się zepsuło."));
  EXPECT_EQ(rows, (std::vector<TOkienko>{{"about:blank", "0", "0", "0", "0"}}));
}

// A Firefox on this bus that started no host has not loaded the extension: a refresh lists
// the windows on the bus, then tells the user why Firefox's are missing. A Firefox in its
// first seconds is left alone, as its host may still be on its way.
TEST(ScriptedPeers, ARefreshNamesAFirefoxThatStartedNoHostAfterListingTheWindows) {
  ScriptedPeer peer;
  ASSERT_TRUE(peer.Own(QLatin1String(kBrowserNamePrefix) + QStringLiteral("scripted")));
  peer.Answer(QStringLiteral("LocationURL"), QStringLiteral("http://a.example/"));
  for (const char* property : {"Left", "Top", "Width", "Height"}) {
    peer.Answer(QLatin1String(property), QVariant(5));
  }
  const auto windows = CoShellWindows::Create();
  ASSERT_TRUE(WaitForCount(*windows, 1));

  // A process that goes by Debian's Firefox's name and inherits this test's bus.
  TemporaryFolder folder("kafran-firefox-");
  const auto firefox = folder.Path() / "firefox-esr";
  std::filesystem::copy_file("/bin/sleep", firefox);
  std::filesystem::permissions(firefox, std::filesystem::perms::owner_all);
  QProcess process;
  process.start(QString::fromStdString(firefox.string()), {QStringLiteral("600")});
  ASSERT_TRUE(process.waitForStarted());

  std::vector<TOkienko> rows;
  const auto refresh = [&] {
    rows.clear();
    Przegladarki::OdswiezListe(*windows, [&rows](const TOkienko& row) { rows.push_back(row); });
  };
  const std::vector<TOkienko> listed = {{"http://a.example/", "5", "5", "5", "5"}};
  // The extension is installed for every profile; the start time is the program's.
  std::filesystem::create_directory(folder.Path() / "extension");
  FirefoxWithoutHost::UseForTests(
      FirefoxWithoutHost::ForTests{std::chrono::seconds(30), folder.PathOf("extension")});
  EXPECT_EQ(CaptureError(refresh), CapturedError{}) << "a Firefox just started";
  EXPECT_EQ(rows, listed);

  // Grown old.
  FirefoxWithoutHost::UseForTests(
      FirefoxWithoutHost::ForTests{std::chrono::milliseconds(0), folder.PathOf("extension")});
  EXPECT_EQ(CaptureError(refresh), (CapturedError{"EOleSysError", FirefoxWithoutHost::kMessage,
                                                  static_cast<std::int32_t>(0x80004005U)}));
  EXPECT_EQ(rows, listed);
  FirefoxWithoutHost::UseForTests(std::nullopt);
  process.kill();
  process.waitForFinished();
}

}  // namespace
