// How browser windows join the bus, on a private session bus: the host keeps answering
// while a thousand of its windows join, in the order the browser made them, and a window
// whose name another process took first joins under the names of a new key, says so, and
// Kafran's collection finds it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "BrowserBusJoin.h"
#include "BrowserWindowCalls.h"
#include "BusProtocol.h"
#include "BusTestSupport.h"
#include "CoShellWindows.h"
#include "Exceptions.h"
#include "IWebBrowser2.h"
#include "ScriptedExtension.h"

namespace {

// A thousand windows are a thousand open files of the bus daemon, which this program
// starts: a shell's usual soft limit of 1,024 would refuse the last of them.
bool RaiseOpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
    return false;
  }
  limit.rlim_cur = limit.rlim_max;
  return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

// Before the bus starts, so that its daemon inherits the limit.
[[maybe_unused]] const bool openFilesRaised = RaiseOpenFileLimit();
[[maybe_unused]] auto* const environment =
    ::testing::AddGlobalTestEnvironment(new BusTestEnvironment("host_joining_tests"));

bool OnBus(const QString& name) {
  return QDBusConnection::sessionBus().interface()->isServiceRegistered(name);
}

QString OwnerOf(const QString& name) {
  return QDBusConnection::sessionBus().interface()->serviceOwner(name).value();
}

// Waits, serving this thread's events, until the condition holds; false after a limit
// that only a broken run reaches.
bool Serve(const std::function<bool()>& condition) {
  QElapsedTimer waited;
  waited.start();
  while (!condition()) {
    if (waited.elapsed() > std::chrono::milliseconds(std::chrono::minutes(3)).count()) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// The browser names that join under a part of a name, counted in the order the bus
// announces them.
class JoinedNames : public QObject {
  Q_OBJECT

 public:
  // first is called as the first of them is announced.
  JoinedNames(QString part, std::function<void()> first)
      : part_(std::move(part)), first_(std::move(first)) {}

  // Starts counting; false when the bus refuses.
  bool Watch() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const bool watching =
        bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                    QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"),
                    this, SLOT(OwnerChanged(QString, QString, QString)));
    // The bus answers a connection's calls in order: once this one is answered, the watch
    // is on.
    OwnerOf(QStringLiteral("org.freedesktop.DBus"));
    return watching;
  }

  int Count() const { return count_; }

 public Q_SLOTS:
  void OwnerChanged(const QString& name, const QString& /*before*/, const QString& owner) {
    if (!owner.isEmpty() && name.startsWith(QLatin1String(kBrowserNamePrefix)) &&
        name.contains(part_) && ++count_ == 1) {
      first_();
    }
  }

 private:
  QString part_;
  std::function<void()> first_;
  int count_ = 0;
};

TEST(HostJoining, AnEarlyWindowAnswersWhileAThousandJoinInTheOrderTheBrowserMadeThem) {
  ASSERT_TRUE(openFilesRaised);
  constexpr int kWindows = 1000;
  ScriptedExtension extension;
  extension.SendWindows({WindowReport(
      1, 0, 0, 800, 600, {TabReport(10, 1, QStringLiteral("https://a.example/"), true)})});
  ASSERT_TRUE(WaitUntil([&] { return OnBus(extension.WindowName(1)); }));

  // Kafran reads the first window while the others join: as soon as the bus announces
  // the first of them, the host is held still, so that the read waits for it with the
  // others still to come, whatever the machine's load.
  const auto host = static_cast<pid_t>(extension.Pid());
  QDBusMessage get = QDBusMessage::createMethodCall(
      extension.WindowName(1), QLatin1String(kBrowserObjectPath),
      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  get << QLatin1String(kBrowserInterface) << QStringLiteral("LocationURL");
  std::unique_ptr<QDBusPendingCallWatcher> read;
  std::optional<int> joinedWhenAsked;
  std::optional<int> joinedWhenAnswered;
  JoinedNames joined(QStringLiteral(".host%1window").arg(extension.Pid()), [&] {
    EXPECT_EQ(kill(host, SIGSTOP), 0);
    read = std::make_unique<QDBusPendingCallWatcher>(QDBusConnection::sessionBus().asyncCall(get));
    QObject::connect(read.get(), &QDBusPendingCallWatcher::finished,
                     [&] { joinedWhenAnswered = joined.Count(); });
    joinedWhenAsked = joined.Count();
    EXPECT_EQ(kill(host, SIGCONT), 0);
  });
  ASSERT_TRUE(joined.Watch());

  QByteArray created;
  for (int id = 2; id <= kWindows; ++id) {
    created += ScriptedExtension::Frame(
        QJsonDocument(
            QJsonObject{{QStringLiteral("event"), QStringLiteral("windowCreated")},
                        {QStringLiteral("window"),
                         QJsonObject{{QStringLiteral("id"), id},
                                     {QStringLiteral("tabs"),
                                      QJsonArray{QJsonObject{{QStringLiteral("id"), id * 10},
                                                             {QStringLiteral("windowId"), id},
                                                             {QStringLiteral("active"), true}}}}}}})
            .toJson(QJsonDocument::Compact));
  }
  extension.SendBytes(created);
  ASSERT_TRUE(Serve([&] { return joinedWhenAnswered && joined.Count() == kWindows - 1; }))
      << joined.Count() << " of " << kWindows - 1 << " joined";
  EXPECT_EQ(read->reply().arguments().value(0).value<QDBusVariant>().variant().toString(),
            QStringLiteral("https://a.example/"));
  // The old host joined every window the browser reported before it read anything else;
  // this one connects windows for a few milliseconds a turn, then answers.
  EXPECT_LT(*joinedWhenAnswered, kWindows - 1)
      << "the read waited until all had joined; " << *joinedWhenAsked << " had when asked";

  const InterfacePtr<IShellWindows> windows = CoShellWindows::Create();
  ASSERT_EQ(windows->Count(), kWindows);
  for (int i = 0; i < kWindows; ++i) {
    SCOPED_TRACE(i);
    const auto window = Window(*windows, i);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(HandleValue(window->HWND()),
              static_cast<std::uintptr_t>(extension.Handle(static_cast<quint32>(i + 1))));
  }
}

// A window of the test's own, which answers its handle as every browser window does.
class HandleWindow : public QDBusVirtualObject {
 public:
  explicit HandleWindow(quint32 serial) : serial_(serial) {}

  QString introspect(const QString& /*path*/) const override {
    return BrowserWindowIntrospection();
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() == QLatin1String("Get") &&
        message.arguments().value(1).toString() == QLatin1String("HWND")) {
      connection.send(
          message.createReply(QVariant::fromValue(QDBusVariant(BrowserWindowHandle(serial_)))));
    } else {
      connection.send(message.createErrorReply(QDBusError::NotSupported, message.member()));
    }
    return true;
  }

 private:
  quint32 serial_;
};

TEST(BrowserBusJoin, ANameAnotherProcessTookFirstIsLeftAndTheWindowJoinsUnderANewKey) {
  struct Case {
    const char* name;
    bool browserNameTaken;
    bool waiting;
  };
  const Case cases[] = {
      {"the window name, the answers waited for", false, true},
      {"the browser name, the answers waited for", true, true},
      {"the window name, the answers taken as they come", false, false},
      {"the browser name, the answers taken as they come", true, false},
  };
  quint32 serial = 0;
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    ++serial;
    HandleWindow object(serial);
    const BrowserBusJoin join(
        &object, QStringLiteral("joining-window-%1").arg(serial), serial,
        QStringLiteral("%1test.window%2").arg(QLatin1String(kBrowserNamePrefix)).arg(serial));
    const qlonglong firstHandle = join.Handle();
    const QString firstWindowName = join.WindowName();
    const QString taken = each.browserNameTaken ? join.BrowserName() : firstWindowName;
    QDBusConnection other =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("other-process"));
    ASSERT_TRUE(other.registerService(taken));

    QDBusConnection connection(QString{});
    QString error;
    ::testing::internal::CaptureStderr();
    if (each.waiting) {
      EXPECT_TRUE(join.JoinNow(&connection, &error)) << error.toStdString();
    } else {
      ASSERT_TRUE(join.Connect(&connection, &error)) << error.toStdString();
      std::optional<QString> joined;
      join.TakeNames(connection, false, [&](const QString& why) { joined = why; });
      EXPECT_FALSE(joined) << "answered before the bus could";
      ASSERT_TRUE(Serve([&] { return joined.has_value(); }));
      EXPECT_EQ(*joined, QString());
    }
    const QString logged = QString::fromStdString(::testing::internal::GetCapturedStderr());

    // The window holds the names of its new key, its handle is of this process, and the
    // name of the old key it held is let go.
    EXPECT_NE(join.Handle(), firstHandle);
    EXPECT_EQ(static_cast<qulonglong>(join.Handle()) >> 32,
              static_cast<qulonglong>(QCoreApplication::applicationPid()));
    EXPECT_EQ(OwnerOf(join.WindowName()), connection.baseService());
    EXPECT_EQ(OwnerOf(join.BrowserName()), connection.baseService());
    EXPECT_EQ(OwnerOf(taken), other.baseService());
    EXPECT_NE(OwnerOf(firstWindowName), connection.baseService());
    // What happened, whose the name was, and the names taken instead.
    EXPECT_TRUE(logged.contains(taken)) << logged.toStdString();
    EXPECT_TRUE(
        logged.contains(QStringLiteral("process %1").arg(QCoreApplication::applicationPid())))
        << logged.toStdString();
    EXPECT_TRUE(logged.contains(join.BrowserName())) << logged.toStdString();

    // Kafran's collection, in a thread of its own since it waits for the window's answer,
    // which this thread serves. A browser name taken first is listed too: a window that
    // does not answer, as any process's name under the browsers' prefix would be.
    std::vector<std::uintptr_t> answered;
    int listed = -1;
    std::atomic<bool> walked{false};
    std::thread kafran([&] {
      try {
        const InterfacePtr<IShellWindows> windows = CoShellWindows::Create();
        listed = windows->Count();
        for (int i = 0; i < listed; ++i) {
          try {
            answered.push_back(HandleValue(Window(*windows, i)->HWND()));
          } catch (const EOleSysError&) {
            // The process that took the name has no window behind it.
          }
        }
      } catch (const EOleSysError&) {
        listed = -2;
      }
      walked = true;
    });
    const bool done = Serve([&] { return walked.load(); });
    kafran.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(listed, each.browserNameTaken ? 2 : 1) << "-2: the collection could not list";
    EXPECT_EQ(answered, std::vector<std::uintptr_t>{static_cast<std::uintptr_t>(join.Handle())});

    // The connections close with their last handle.
    other = QDBusConnection(QString());
    connection = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(QStringLiteral("other-process"));
    QDBusConnection::disconnectFromBus(QStringLiteral("joining-window-%1").arg(serial));
    ASSERT_TRUE(WaitUntil([&] { return !OnBus(join.BrowserName()) && !OnBus(taken); }));
  }
}

}  // namespace

#include "TestHostJoining.moc"
