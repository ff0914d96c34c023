// Real Chromium windows, headless, behind the bridge on a private session bus, listed
// and driven through the collection (the real platform/com code) as Kafran drives them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BridgeProcess.h"
#include "BusProtocol.h"
#include "BusTestSupport.h"
#include "CoShellWindows.h"
#include "Exceptions.h"
#include "HostNames.h"
#include "IWebBrowser2.h"
#include "Messages.h"
#include "PageServer.h"
#include "PrivateBus.h"
#include "Przegladarki.h"

namespace {

[[maybe_unused]] auto* const environment =
    ::testing::AddGlobalTestEnvironment(new BusTestEnvironment("chromium_bridge_tests"));

// A property straight off the bus, past the proxy, for what the proxy does not read.
QVariant ReadOnBus(IWebBrowser2& window, const QString& property) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QLatin1String(kWindowNamePrefix) + QString::number(HandleValue(window.HWND())),
      QLatin1String(kBrowserObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
      QStringLiteral("Get"));
  call << QLatin1String(kBrowserInterface) << property;
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
  return reply.arguments().value(0).value<QDBusVariant>().variant();
}

bool AnyStandInOnTheBus() {
  const QStringList names = QDBusConnection::sessionBus().interface()->registeredServiceNames();
  for (const QString& name : names) {
    if (name.startsWith(QLatin1String(kBrowserInstancePrefix))) {
      return true;
    }
  }
  return false;
}

// Copies the files of a folder (not its subfolders) into another, made if missing.
void CopyFiles(const QString& from, const QString& to) {
  ASSERT_TRUE(QDir().mkpath(to));
  const QStringList files = QDir(from).entryList(QDir::Files);
  for (const QString& file : files) {
    ASSERT_TRUE(QFile::copy(from + QLatin1Char('/') + file, to + QLatin1Char('/') + file))
        << file.toStdString();
  }
}

bool BridgeOnTheBus() {
  return QDBusConnection::sessionBus().interface()->isServiceRegistered(QLatin1String(kBridgeName));
}

class ChromiumBridgeTest : public ::testing::Test {
 protected:
  QString Page(const char* name) { return pages_.Page(QLatin1String(name)); }

  // Starts a bridge whose Chromium opens at the address, or with no window when none
  // is given, and waits for the window. With the tab driver, a tab sent to an address
  // with a command after the hash does what a person does with the mouse
  // (tab-driver/background.js).
  void StartBridge(const QString& address = QString(), bool withTabDriver = false) {
    QStringList flags = {QStringLiteral("--window-position=30,40"),
                         QStringLiteral("--window-size=640,480")};
    if (withTabDriver) {
      flags.append(QStringLiteral("--load-extension=") + QLatin1String(KAFRAN_TAB_DRIVER));
    }
    bridge_ = std::make_unique<BridgeProcess>(
        address.isEmpty() ? QStringList() : QStringList{address}, flags, headless_);
    ASSERT_TRUE(WaitForCount(address.isEmpty() ? 0 : 1));
    if (withTabDriver) {
      ASSERT_TRUE(WaitForTabDriver(address)) << "the tab driver never answered";
    }
  }

  // The driver starts with Chromium, a while after the first window: the window's tab
  // pings it until it answers.
  bool WaitForTabDriver(const QString& address) {
    for (int ping = 0; ping < 60; ++ping) {
      Send(0, address + QStringLiteral("#kafran-ping-%1").arg(ping));
      if (WaitUntil(
              [&] {
                return Window(*windows_, 0)->LocationURL() ==
                       (address + QStringLiteral("#kafran-pong-%1").arg(ping)).toStdU16String();
              },
              std::chrono::milliseconds(500))) {
        return true;
      }
    }
    return false;
  }

  // Sends the window's front tab to the address, as Kafran does.
  void Send(int index, const QString& address) {
    const auto window = Window(*windows_, index);
    ASSERT_NE(window, nullptr);
    window->Navigate2(address.toStdU16String());
  }

  // Waits until the window reads the address, each read by a fresh proxy, as a new
  // step of Kafran's would; a failure says what it read last.
  ::testing::AssertionResult WaitForAddress(int index, const QString& address) {
    std::u16string last;
    if (WaitUntil([&] {
          const auto window = Window(*windows_, index);
          last = window != nullptr ? window->LocationURL() : u"(no window)";
          return last == address.toStdU16String();
        })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "window " << index << " reads " << QString::fromStdU16String(last).toStdString();
  }

  std::vector<std::string> ListedAddresses() {
    std::vector<std::string> addresses;
    Przegladarki::OdswiezListe(
        *windows_, [&addresses](const TOkienko& row) { addresses.push_back(row.Adres); });
    return addresses;
  }

  static QString OpenCommand(const QString& page, const QString& address) {
    return page + QStringLiteral("#kafran-open=") +
           QString::fromLatin1(QUrl::toPercentEncoding(address));
  }

  // The names of the extensions Chromium has, as the tab driver finds them from the
  // window's tab at the address.
  std::vector<std::string> ExtensionNames(const QString& address) {
    const QString asked = address + QStringLiteral("#kafran-extensions");
    Send(0, asked);
    const QString prefix = asked + QLatin1Char('=');
    QString read;
    if (!WaitUntil([&] {
          read = QString::fromStdU16String(Window(*windows_, 0)->LocationURL());
          return read.startsWith(prefix);
        })) {
      ADD_FAILURE() << "the tab driver did not list the extensions";
      return {};
    }
    const QByteArray list = QByteArray::fromPercentEncoding(read.mid(prefix.size()).toUtf8());
    std::vector<std::string> names;
    for (const auto& name : QJsonDocument::fromJson(list).array()) {
      names.push_back(name.toString().toStdString());
    }
    return names;
  }

  bool WaitForCount(int count) {
    return WaitUntil([&] { return windows_->Count() == count; });
  }

  // Runs the stand-in's launcher as Kafran does, and gives its exit status.
  static int RunLauncher(const QString& address) {
    QProcess launcher;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Were the hand-off to fail, the stand-in would open, and it needs a platform.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    launcher.setProcessEnvironment(environment);
    launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    launcher.start(QStringLiteral(KAFRAN_IEXPLORE), {address});
    if (!launcher.waitForFinished(60000)) {
      launcher.kill();
      launcher.waitForFinished();
      return -1;
    }
    return launcher.exitStatus() == QProcess::NormalExit ? launcher.exitCode() : -1;
  }

  bool headless_ = true;
  PageServer pages_;
  InterfacePtr<IShellWindows> windows_ = CoShellWindows::Create();
  std::unique_ptr<BridgeProcess> bridge_;
};

// QtDBus makes the bridge's interface from its class, which moc reads; it must be the
// protocol's, member for member. Chromium need not run for it.
TEST(ChromiumBridgeBus, OffersTheProtocolsInterface) {
  const BridgeProcess bridge;
  const QString interface = QLatin1String(kBridgeInterface);
  const std::vector<std::string> expected =
      InterfaceMembers(QLatin1String(kBridgeInterfaceXml), interface);
  ASSERT_FALSE(expected.empty());

  EXPECT_EQ(
      InterfaceMembers(Introspect(QLatin1String(kBridgeName), QLatin1String(kBridgeObjectPath)),
                       interface),
      expected);
}

// The profile holds the person's cookies and passwords, the cache what they saw: the
// folders the bridge makes for them are its user's alone, whatever the umask. Started as
// root, it says that Chromium runs without its sandbox.
TEST(ChromiumBridgeStart, ItsFoldersArePrivateAndRunningAsRootIsSaid) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  QProcess bridge;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
  environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
  bridge.setProcessEnvironment(environment);
  bridge.setStandardOutputFile(QProcess::nullDevice());
  const mode_t umask = ::umask(022);
  bridge.start(QStringLiteral(KAFRAN_BRIDGE), {QStringLiteral("--no-window")});
  ::umask(umask);
  ASSERT_TRUE(bridge.waitForStarted());
  EXPECT_TRUE(WaitUntil([] { return BridgeOnTheBus(); }));

  for (const char* folder : {"data/kafran", "data/kafran/chromium-profile", "cache/kafran",
                             "cache/kafran/chromium-cache"}) {
    SCOPED_TRACE(folder);
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(home.filePath(QLatin1String(folder))).constData(), &status),
              0);
    EXPECT_EQ(status.st_mode & 0777, 0700U);
  }
  ::kill(static_cast<pid_t>(bridge.processId()), SIGTERM);
  ASSERT_TRUE(bridge.waitForFinished(30000));
  EXPECT_EQ(QString::fromUtf8(bridge.readAllStandardError())
                .contains(QStringLiteral("Chromium działa bez piaskownicy")),
            ::geteuid() == 0);
}

TEST_F(ChromiumBridgeTest, ListsWindowsInTheOrderTheyOpenedWithAddressesAndBounds) {
  StartBridge(Page("pierwsza"));
  ASSERT_EQ(bridge_->OpenWindow(Page("druga")), QString());
  ASSERT_TRUE(WaitForCount(2));
  const auto second = Window(*windows_, 1);
  ASSERT_NE(second, nullptr);
  second->SetLeft(-20);
  second->SetTop(200);
  second->SetWidth(700);
  second->SetHeight(500);

  std::vector<TOkienko> rows;
  Przegladarki::OdswiezListe(*windows_, [&rows](const TOkienko& row) { rows.push_back(row); });
  ASSERT_EQ(rows.size(), 2U);
  const TOkienko expected[] = {
      {Page("pierwsza").toStdString(), "30", "40", "640", "480"},
      {Page("druga").toStdString(), "-20", "200", "700", "500"},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].Adres, expected[i].Adres);
    EXPECT_EQ(rows[i].X, expected[i].X);
    EXPECT_EQ(rows[i].Y, expected[i].Y);
    EXPECT_EQ(rows[i].Szer, expected[i].Szer);
    EXPECT_EQ(rows[i].Wys, expected[i].Wys);
  }

  // The handle is the bridge's process id above a serial of its own, never negative.
  const std::uintptr_t first = HandleValue(Window(*windows_, 0)->HWND());
  EXPECT_EQ(first >> 32, static_cast<std::uintptr_t>(bridge_->Pid()));
  EXPECT_NE(first, HandleValue(second->HWND()));
  EXPECT_EQ(windows_->Item(2), nullptr);
}

TEST_F(ChromiumBridgeTest, AWindowReadsTheAddressOfTheTabInFrontNotOfTheNewest) {
  StartBridge(Page("pierwsza"), true);
  const QString first = OpenCommand(Page("pierwsza"), Page("druga"));
  Send(0, first);
  ASSERT_TRUE(WaitForAddress(0, Page("druga")));
  Send(0, OpenCommand(Page("druga"), Page("trzecia")));
  ASSERT_TRUE(WaitForAddress(0, Page("trzecia")));

  // The first tab comes to the front again: the newest stays behind it.
  Send(0, Page("trzecia") + QStringLiteral("#kafran-front=0"));
  ASSERT_TRUE(WaitForAddress(0, first)) << "the newest tab still stands for the window";
  EXPECT_EQ(ListedAddresses(), std::vector<std::string>{first.toStdString()});

  // Sent elsewhere, the tab in front goes there, and only it.
  Send(0, Page("druga"));
  EXPECT_TRUE(WaitForAddress(0, Page("druga")));
  Send(0, Page("druga") + QStringLiteral("#kafran-front=2"));
  EXPECT_TRUE(WaitForAddress(0, Page("trzecia") + QStringLiteral("#kafran-front=0")));
}

TEST_F(ChromiumBridgeTest, ATabDraggedOutIsAWindowOfItsOwnAndTheWindowItLeftMayClose) {
  StartBridge(Page("pierwsza"), true);
  const QString first = OpenCommand(Page("pierwsza"), Page("druga"));
  Send(0, first);
  ASSERT_TRUE(WaitForAddress(0, Page("druga")));

  const QString torn = Page("druga") + QStringLiteral("#kafran-tear-off");
  Send(0, torn);
  ASSERT_TRUE(WaitForCount(2)) << "the new window is not listed";
  EXPECT_TRUE(WaitUntil([&] {
    return ListedAddresses() == std::vector<std::string>{first.toStdString(), torn.toStdString()};
  }));

  EXPECT_EQ(PostMessageA(Window(*windows_, 0)->HWND(), WM_SYSCOMMAND, SC_CLOSE, 0), TRUE);
  ASSERT_TRUE(WaitForCount(1));
  EXPECT_EQ(CaptureError([&] {
              EXPECT_EQ(ListedAddresses(), std::vector<std::string>{torn.toStdString()});
            }),
            CapturedError{});
}

// Debian's chromium starter loads every extension of the system's folder, Kafran's among
// them once the package is installed; its host would put each window of the bridge's
// Chromium on the bus a second time. The package's files are where the package puts them,
// for the bridge and its Chromium alone, beside a second extension of the system's (the
// tab driver), which Chromium still loads.
TEST_F(ChromiumBridgeTest, WithTheDebianPackageInPlaceEachWindowIsOnTheBusOnce) {
  if (BridgeProcess::NamespaceCommand().isEmpty()) {
    GTEST_SKIP() << "the kernel gives no mount namespace to put the package's files in place";
  }
  QTemporaryDir system;
  ASSERT_TRUE(system.isValid());
  const QString share = system.filePath(QStringLiteral("share"));
  const QString etc = system.filePath(QStringLiteral("etc"));
  CopyFiles(QStringLiteral("/usr/share/chromium"), share);
  CopyFiles(QLatin1String(KAFRAN_EXTENSION), share + QStringLiteral("/extensions/kafran"));
  CopyFiles(QLatin1String(KAFRAN_TAB_DRIVER), share + QStringLiteral("/extensions/tab-driver"));
  CopyFiles(QStringLiteral("/etc/chromium"), etc);
  ASSERT_TRUE(QDir().mkpath(etc + QStringLiteral("/native-messaging-hosts")));
  QFile manifest(
      etc + QStringLiteral("/native-messaging-hosts/%1.json").arg(QLatin1String(kNativeHostName)));
  ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
  QJsonObject host;
  host.insert(QStringLiteral("name"), QLatin1String(kNativeHostName));
  host.insert(QStringLiteral("description"), QStringLiteral("Kafran"));
  host.insert(QStringLiteral("path"), QStringLiteral(KAFRAN_HOST));
  host.insert(QStringLiteral("type"), QStringLiteral("stdio"));
  host.insert(QStringLiteral("allowed_origins"),
              QJsonArray{QString::fromLatin1(kChromiumExtensionOrigin)});
  manifest.write(QJsonDocument(host).toJson());
  manifest.close();

  bridge_ = std::make_unique<BridgeProcess>(
      QStringList{Page("pierwsza")}, QStringList{QStringLiteral("--window-size=640,480")}, true,
      QList<BridgeProcess::FolderInPlace>{{share, QStringLiteral("/usr/share/chromium")},
                                          {etc, QStringLiteral("/etc/chromium")}});
  ASSERT_TRUE(WaitForCount(1));
  ASSERT_TRUE(WaitForTabDriver(Page("pierwsza"))) << "the system's other extension is not loaded";

  const std::vector<std::string> extensions = ExtensionNames(Page("pierwsza"));
  EXPECT_EQ(std::count(extensions.begin(), extensions.end(), "Kafran"), 0);
  EXPECT_EQ(std::count(extensions.begin(), extensions.end(), "Kafran tests' tab driver"), 1);
  EXPECT_EQ(windows_->Count(), 1);
}

TEST_F(ChromiumBridgeTest, BoundsAreWrittenAndReadBack) {
  StartBridge(Page("pierwsza"));
  const Placement placements[] = {
      {"on the screen", 120, 80, 800, 600},
      {"left of and above the screen", -300, -200, 700, 500},
      // The reads come within the bridge's snapshot of the bounds; a write drops it, so
      // none of them is stale.
      {"back to where it was", 30, 40, 640, 480},
  };
  for (const Placement& placement : placements) {
    ExpectPlacedAsWritten(*windows_, 0, placement);
  }
}

// A caller that does not wait for each answer: the four edges all wait for the window's
// first read, and each changes the one rectangle.
TEST_F(ChromiumBridgeTest, FourWritesSentAtOnceEndWhereAsked) {
  StartBridge(Page("pierwsza"));
  const QString name =
      QLatin1String(kWindowNamePrefix) + QString::number(HandleValue(Window(*windows_, 0)->HWND()));
  const std::pair<const char*, int> edges[] = {
      {"Left", 100}, {"Top", 80}, {"Width", 700}, {"Height", 500}};
  std::vector<QDBusPendingCall> writes;
  for (const auto& [property, value] : edges) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        name, QLatin1String(kBrowserObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Set"));
    call << QLatin1String(kBrowserInterface) << QLatin1String(property)
         << QVariant::fromValue(QDBusVariant(value));
    writes.push_back(QDBusConnection::sessionBus().asyncCall(call));
  }
  for (QDBusPendingCall& write : writes) {
    write.waitForFinished();
    EXPECT_FALSE(write.isError()) << write.error().message().toStdString();
  }
  const auto window = Window(*windows_, 0);
  EXPECT_EQ(window->Left(), 100);
  EXPECT_EQ(window->Top(), 80);
  EXPECT_EQ(window->Width(), 700);
  EXPECT_EQ(window->Height(), 500);
}

TEST_F(ChromiumBridgeTest, Navigate2SendsTheFrontTabToTheAddress) {
  StartBridge(Page("pierwsza"));
  const auto window = Window(*windows_, 0);
  ASSERT_NE(window, nullptr);

  const QString sent = pages_.MarkingPage(QStringLiteral("trzecia"));
  window->Navigate2(sent.toStdU16String());
  // Chromium's own word on the address comes later and agrees; the page's mark, once it
  // has loaded, comes after every notice of the navigation (of the page it left too), and
  // no read before it shows another address. A page served from this machine may have
  // set its mark before the first read.
  const std::u16string marked = (sent + QLatin1String(PageServer::kLoadedMark)).toStdU16String();
  const std::u16string first = window->LocationURL();
  EXPECT_TRUE(first == sent.toStdU16String() || first == marked)
      << QString::fromStdU16String(first).toStdString();
  EXPECT_TRUE(WaitUntil([&] {
    const std::u16string read = Window(*windows_, 0)->LocationURL();
    EXPECT_TRUE(read == sent.toStdU16String() || read == marked)
        << QString::fromStdU16String(read).toStdString();
    return read == marked;
  }));

  // An address a window may not show is refused before Chromium sees it, in Polish
  // (Chromium's own texts for these are English, or there are none: a script runs, a
  // 3 MB address leaves the window blank), and the window keeps the address it shows.
  struct Refused {
    const char* name;
    std::u16string address;
    std::string why;
  };
  const Refused refusals[] = {
      {"no scheme", u"a.example/x", "Adres „a.example/x” nie ma schematu"},
      {"a script", u"javascript:alert(1)", "Adres „javascript:alert(1)” to skrypt"},
      {"no valid server", u"http://[nie-adres", "nie ma poprawnej nazwy serwera"},
      {"a page of Chromium's own", u"chrome://settings/", "to strona samej przeglądarki"},
      {"3 MB", u"https://a.example/" + std::u16string(3 * 1024 * 1024, u'a'), "jest za długi"},
  };
  for (const Refused& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    const CapturedError refused = CaptureError([&] { window->Navigate2(refusal.address); });
    EXPECT_EQ(
        refused.message.rfind("Nie można wysłać pod nowy adres okna przeglądarki nr 1: Adres „", 0),
        0U)
        << refused.message;
    EXPECT_NE(refused.message.find(refusal.why), std::string::npos) << refused.message;
    EXPECT_EQ(Window(*windows_, 0)->LocationURL(), marked);
  }
  const QString opened = bridge_->OpenWindow(QStringLiteral("mailto:a@a.example"));
  EXPECT_TRUE(opened.startsWith(QLatin1String(kBrowserErrorAddressRefused) +
                                QStringLiteral(": Adres „mailto:a@a.example” przeglądarka "
                                               "przekazałaby innemu programowi")))
      << opened.toStdString();
  EXPECT_EQ(windows_->Count(), 1);
}

// Chromium's own new windows (its first, Ctrl+N) show its new-tab page, which reads as
// blank, as Kafran's arrange looks for.
TEST_F(ChromiumBridgeTest, ANewTabPageReadsAsBlank) {
  StartBridge(QStringLiteral("chrome://new-tab-page-third-party/"));
  EXPECT_TRUE(WaitForAddress(0, QStringLiteral("about:blank")));
}

TEST_F(ChromiumBridgeTest, BarsCannotBeHiddenAndTheErrorSaysSoInPolish) {
  StartBridge(Page("pierwsza"));
  const auto window = Window(*windows_, 0);
  ASSERT_NE(window, nullptr);

  const std::pair<const char*, std::function<void()>> hides[] = {
      {"AddressBar", [&] { window->SetAddressBar(false); }},
      {"ToolBar", [&] { window->SetToolBar(0); }}};
  for (const auto& [property, hide] : hides) {
    EXPECT_EQ(CaptureError(hide),
              BusFailure(std::string("Nie można ustawić właściwości ") + property +
                         " okna przeglądarki nr 1: Chromium nie pozwala "
                         "ukryć ani pokazać pasków jednego okna."));
  }
  // Chromium has no status bar: hiding it asks for nothing that is not so already.
  EXPECT_EQ(CaptureError([&] { window->SetStatusBar(false); }), CapturedError{});
  EXPECT_EQ(ReadOnBus(*window, QStringLiteral("AddressBar")), QVariant(true));
  EXPECT_EQ(ReadOnBus(*window, QStringLiteral("ToolBar")), QVariant(1));
  EXPECT_EQ(ReadOnBus(*window, QStringLiteral("StatusBar")), QVariant(false));

  // Kafran's action stops at the first window's address bar and shows why.
  const std::string action = CaptureError([&] { Przegladarki::UkryjPaski(*windows_); }).message;
  EXPECT_NE(action.find("AddressBar"), std::string::npos) << action;
}

TEST_F(ChromiumBridgeTest, CloseMessageClosesOnlyThatWindow) {
  StartBridge(Page("pierwsza"));
  ASSERT_EQ(bridge_->OpenWindow(Page("druga")), QString());
  ASSERT_TRUE(WaitForCount(2));

  EXPECT_EQ(PostMessageA(Window(*windows_, 0)->HWND(), WM_SYSCOMMAND, SC_CLOSE, 0), TRUE);
  ASSERT_TRUE(WaitForCount(1)) << "the window did not close";
  EXPECT_EQ(Window(*windows_, 0)->LocationURL(), Page("druga").toStdU16String());
  // That other messages are ignored is the window core's, and tested there
  // (TestBrowserWindowObject): here no later event could show that a close wrongly asked
  // for has not happened, since Chromium closes a tab in its own time, after answering
  // Target.closeTarget and any command sent behind it.
}

TEST_F(ChromiumBridgeTest, LauncherHandsABlankWindowToTheBridge) {
  StartBridge(Page("pierwsza"));

  EXPECT_EQ(RunLauncher(QStringLiteral("about:blank")), 0);
  ASSERT_TRUE(WaitForCount(2));
  EXPECT_EQ(Window(*windows_, 1)->LocationURL(), u"about:blank");
  EXPECT_FALSE(AnyStandInOnTheBus()) << "the stand-in opened beside Chromium";

  // Kafran's arrange finds the new window blank and sends it to its row.
  Przegladarki::UstawOkienka(*windows_,
                             {{Page("trzecia").toStdString(), "-40", "10", "600", "400"}});
  const auto arranged = Window(*windows_, 1);
  EXPECT_EQ(arranged->LocationURL(), Page("trzecia").toStdU16String());
  EXPECT_EQ(arranged->Left(), -40);
  EXPECT_EQ(arranged->Width(), 600);
}

TEST_F(ChromiumBridgeTest, ClosingTheLastWindowEndsChromiumAndTheNextWindowStartsItAgain) {
  StartBridge(Page("pierwsza"));

  Przegladarki::ZamknijWszystkie(*windows_);
  ASSERT_TRUE(WaitForCount(0));
  EXPECT_TRUE(WaitUntil([&] { return bridge_->ChromiumProcesses().isEmpty(); }))
      << "Chromium still runs without windows";
  EXPECT_TRUE(BridgeOnTheBus());

  EXPECT_EQ(RunLauncher(QStringLiteral("about:blank")), 0);
  ASSERT_TRUE(WaitForCount(1));
  EXPECT_EQ(Window(*windows_, 0)->LocationURL(), u"about:blank");
  EXPECT_FALSE(AnyStandInOnTheBus());
}

// Chromium keeps others out of its profile with links in it, one of them to a folder of
// its own in the temporary folder; ended by a signal, it leaves them all behind, unless the
// bridge removes them.
TEST_F(ChromiumBridgeTest, EndingTheBridgeEndsChromiumAndLeavesNothingBehind) {
  struct Ending {
    const char* name;
    int signal;
    // A killed bridge cannot tidy up after Chromium.
    bool tidy;
  };
  for (const Ending ending :
       {Ending{"ended", SIGTERM, true}, Ending{"hung up", SIGHUP, true},
        Ending{"interrupted", SIGINT, true}, Ending{"killed", SIGKILL, false}}) {
    SCOPED_TRACE(ending.name);
    StartBridge(Page("pierwsza"));
    ASSERT_FALSE(bridge_->ChromiumProcesses().isEmpty());
    const QDir profile(bridge_->Profile());
    const QString socket =
        QFileInfo(profile.filePath(QStringLiteral("SingletonSocket"))).symLinkTarget();
    ASSERT_FALSE(socket.isEmpty()) << "Chromium made no socket link";

    bridge_->EndWith(ending.signal);
    EXPECT_TRUE(WaitUntil([&] { return bridge_->ChromiumProcesses().isEmpty(); }))
        << "Chromium outlived the bridge";
    EXPECT_TRUE(WaitForCount(0));
    EXPECT_FALSE(BridgeOnTheBus());
    if (ending.tidy) {
      EXPECT_EQ(profile.entryList({QStringLiteral("Singleton*")}, QDir::System | QDir::AllEntries)
                    .join(QLatin1Char(' '))
                    .toStdString(),
                "");
      EXPECT_FALSE(QFileInfo::exists(QFileInfo(socket).path())) << socket.toStdString();
    }
    bridge_.reset();
  }
}

TEST_F(ChromiumBridgeTest, AChromiumCrashTakesItsWindowsOffTheBus) {
  StartBridge(Page("pierwsza"));
  const qint64 chromium = bridge_->ChromiumPid();
  ASSERT_NE(chromium, 0);

  ::kill(static_cast<pid_t>(chromium), SIGKILL);
  EXPECT_TRUE(WaitForCount(0)) << "a window of the crashed Chromium is still listed";
  EXPECT_TRUE(BridgeOnTheBus());
  EXPECT_EQ(bridge_->OpenWindow(QStringLiteral("about:blank")), QString());
  EXPECT_TRUE(WaitForCount(1));
}

// Chromium's windows on a display under a window manager, which minimises them: the
// ctest entry chromium_bridge_on_display runs these under tools/with-desktop with openbox;
// elsewhere they are skipped.
class ChromiumBridgeOnDisplay : public ChromiumBridgeTest {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
      GTEST_SKIP() << "no display: chromium_bridge_on_display runs this on one";
    }
    headless_ = false;
  }
};

// Minimised, no tab of a window is on screen, yet Chromium knows which one is in front:
// here the tab in front changes while the window is minimised, between two reads.
TEST_F(ChromiumBridgeOnDisplay, AMinimisedWindowReadsTheAddressOfItsFrontTab) {
  StartBridge(Page("pierwsza"), true);
  const QString first = OpenCommand(Page("pierwsza"), Page("druga"));
  Send(0, first);
  ASSERT_TRUE(WaitForAddress(0, Page("druga")));
  Send(0, Page("druga") + QStringLiteral("#kafran-front=0"));
  ASSERT_TRUE(WaitForAddress(0, first));

  Send(0, first + QStringLiteral("#kafran-minimise-front=1"));
  const QString front = Page("druga") + QStringLiteral("#kafran-minimised");
  EXPECT_TRUE(WaitForAddress(0, front));
  EXPECT_EQ(ListedAddresses(), std::vector<std::string>{front.toStdString()});
}

// "left top width height" of the X11 window whose title is the page's, as the X server
// has it: what the person sees, whatever Chromium believes.
std::string X11Rectangle(const QString& title) {
  QProcess search;
  search.start(QStringLiteral("xdotool"),
               {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                QStringLiteral("^%1 - Chromium$").arg(title)});
  search.waitForFinished();
  const QByteArray id = search.readAllStandardOutput().split('\n').value(0);
  if (id.isEmpty()) {
    return "(no window)";
  }
  QProcess info;
  info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::fromLatin1(id)});
  info.waitForFinished();
  const QString text = QString::fromLocal8Bit(info.readAllStandardOutput());
  const auto value = [&text](const char* label) {
    const QRegularExpression line(QStringLiteral("%1 *(-?\\d+)").arg(QLatin1String(label)));
    return line.match(text).captured(1).toStdString();
  };
  return value("Absolute upper-left X:") + " " + value("Absolute upper-left Y:") + " " +
         value("\\n *Width:") + " " + value("\\n *Height:");
}

// Windows saved partly off the screen (1280x1024) come back exactly where they were
// saved, in one arrange of ten, as Kafran writes them: a window manager (openbox) pushes
// a window that grows past the edge back onto the screen, and Chromium skips a move to
// where it believes the window already stands.
TEST_F(ChromiumBridgeOnDisplay, WindowsSavedPartlyOffTheScreenComeBackWhereTheyWereSaved) {
  StartBridge(QStringLiteral("about:blank"));
  constexpr int kWindows = 10;
  for (int open = 1; open < kWindows; ++open) {
    ASSERT_EQ(bridge_->OpenWindow(QStringLiteral("about:blank")), QString());
  }
  ASSERT_TRUE(WaitForCount(kWindows));
  const TOkienko edges[] = {
      {"", "900", "300", "800", "500"},   {"", "300", "700", "640", "600"},
      {"", "-100", "-100", "700", "500"}, {"", "-300", "600", "900", "700"},
      {"", "700", "-200", "1000", "400"},
  };
  std::vector<TOkienko> rows;
  for (int i = 0; i < kWindows; ++i) {
    TOkienko row = edges[static_cast<std::size_t>(i) % std::size(edges)];
    row.Adres = pages_.Page(QStringLiteral("okno%1").arg(i)).toStdString();
    rows.push_back(row);
  }
  EXPECT_EQ(CaptureError([&] { Przegladarki::UstawOkienka(*windows_, rows); }), CapturedError{});
  for (int i = 0; i < kWindows; ++i) {
    SCOPED_TRACE(i);
    const TOkienko& row = rows[static_cast<std::size_t>(i)];
    const std::string expected = row.X + " " + row.Y + " " + row.Szer + " " + row.Wys;
    std::string found;
    EXPECT_TRUE(WaitUntil([&] {
      found = X11Rectangle(QStringLiteral("okno%1").arg(i));
      return found == expected;
    })) << found;
  }
}

}  // namespace
