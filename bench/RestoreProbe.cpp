// Times the two steps of a restore as a user waits for them, for bench/restore-speed.sh:
// from a key sent to Kafran (or from the same calls sent by this program all at once) to
// the windows on the session bus, and to every frame on the X server and every page in
// its window. It prints the milliseconds on standard output and says on the error stream
// what it never saw. It also stands in for a host that answers at once, to time the
// launcher alone. Run on the display and session bus of the browsers it watches.
//
//   restore_probe open-by <count> -- <command...>
//   restore_probe open-floor <count> <peer> <object path> <interface>
//   restore_probe arrange-by <rows> -- <command...>
//   restore_probe arrange-floor <rows> [chained]
//   restore_probe close-all-but <bus name...>
//   restore_probe launchers <count> <launcher>
//   restore_probe launch-by <count> -- <command...>
//
// With KAFRAN_PROBE_KEY_TIME naming a file, arrange-by writes down when it sent the key;
// KAFRAN_PROBE_STAGGER spaces open-floor's calls.
// A rows file has one window a line: "<title> <address> <left> <top> <width> <height>".
// arrange-floor sends every window's Navigate2 and four frame writes at once; "chained"
// sends each window's next call once its last is answered (the windows still all at once).
#include <sys/resource.h>
#include <sys/time.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QMargins>
#include <QProcess>
#include <QRect>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "BusProtocol.h"

namespace {

// Bounds a step so that a broken run ends; a step of a sound run takes a few seconds.
constexpr qint64 kStepBoundMilliseconds = 30000;
constexpr int kPollMilliseconds = 3;
constexpr int kCallTimeoutMilliseconds = 30000;

[[noreturn]] void Fail(const QString& why) {
  std::fprintf(stderr, "restore_probe: %s\n", qPrintable(why));
  std::exit(1);
}

QDBusConnection Bus() {
  return QDBusConnection::sessionBus();
}

// Runs the event loop until the condition holds; fails, naming what it waited for, after
// the step's bound.
void WaitUntil(const std::function<bool()>& condition, const QString& what,
               const std::function<QString()>& seen = {}) {
  QElapsedTimer waited;
  waited.start();
  while (!condition()) {
    if (waited.elapsed() > kStepBoundMilliseconds) {
      Fail(QStringLiteral("never saw %1%2")
               .arg(what, seen ? QStringLiteral("; saw:") + seen() : QString()));
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, kPollMilliseconds);
    QThread::msleep(1);
  }
}

// The bus names of browser windows now on the bus; the stand-in's among them.
QStringList BrowserWindows() {
  QStringList windows;
  for (const QString& name : Bus().interface()->registeredServiceNames().value()) {
    if (name.startsWith(QLatin1String(kBrowserNamePrefix))) {
      windows.append(name);
    }
  }
  return windows;
}

QDBusMessage PropertyCall(const QString& window, const char* method) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      window, QLatin1String(kBrowserObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
      QLatin1String(method));
  call << QLatin1String(kBrowserInterface);
  return call;
}

QDBusPendingCall AskProperty(const QString& window, const QString& property) {
  QDBusMessage call = PropertyCall(window, "Get");
  call << property;
  return Bus().asyncCall(call, kCallTimeoutMilliseconds);
}

QDBusPendingCall WriteProperty(const QString& window, const QString& property, int value) {
  QDBusMessage call = PropertyCall(window, "Set");
  call << property << QVariant::fromValue(QDBusVariant(value));
  return Bus().asyncCall(call, kCallTimeoutMilliseconds);
}

QDBusPendingCall Navigate(const QString& window, const QString& address) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(window, QLatin1String(kBrowserObjectPath),
                                     QLatin1String(kBrowserInterface), QStringLiteral("Navigate2"));
  call << address;
  return Bus().asyncCall(call, kCallTimeoutMilliseconds);
}

QVariant Answer(const QDBusPendingCall& pending, const QString& what) {
  QDBusPendingCall call = pending;
  call.waitForFinished();
  const QDBusMessage reply = call.reply();
  if (reply.type() != QDBusMessage::ReplyMessage) {
    Fail(QStringLiteral("%1: %2 %3").arg(what, reply.errorName(), reply.errorMessage()));
  }
  if (reply.arguments().isEmpty()) {
    return {};
  }
  const QVariant value = reply.arguments().constFirst();
  return value.canConvert<QDBusVariant>() ? value.value<QDBusVariant>().variant() : value;
}

void Print(qint64 milliseconds) {
  std::printf("%lld\n", static_cast<long long>(milliseconds));
  std::fflush(stdout);
}

// Starts the command without waiting for it: the key it sends is the user's click.
void Start(const QStringList& command) {
  if (command.isEmpty() || !QProcess::startDetached(command.constFirst(), command.mid(1))) {
    Fail(QStringLiteral("could not start %1").arg(command.join(QLatin1Char(' '))));
  }
}

// Counts the browser windows that come on the bus showing about:blank, from the moment it
// is made; a stand-in browser among them fails the run, as the launcher gave up on the
// browser. A new window that reads another address is asked again at the next look: a
// window that came on the bus before its tab did read "" for a moment.
class NewBlankWindows {
 public:
  NewBlankWindows() {
    const QStringList before = BrowserWindows();
    known_ = QSet<QString>(before.begin(), before.end());
  }

  // Looks at the bus again; the number of new blank windows seen so far.
  int Count() {
    for (const QString& name : BrowserWindows()) {
      if (!known_.contains(name)) {
        known_.insert(name);
        if (name.startsWith(QLatin1String(kBrowserInstancePrefix))) {
          Fail(QStringLiteral("a stand-in browser opened (%1)").arg(name));
        }
        waiting_.insert(name);
      }
    }
    for (const QString& name : std::as_const(waiting_)) {
      if (!asking_.contains(name)) {
        Ask(name);
      }
    }
    return blank_;
  }

  // The new windows and what they read before about:blank, for a run that never saw
  // enough.
  QString Seen() const { return seen_; }

 private:
  void Ask(const QString& name) {
    asking_.insert(name);
    auto* watcher = new QDBusPendingCallWatcher(AskProperty(name, QStringLiteral("LocationURL")));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [this, name, watcher] {
      const QString address = Answer(*watcher, name).toString();
      asking_.remove(name);
      if (address == QLatin1String("about:blank")) {
        waiting_.remove(name);
        ++blank_;
      } else {
        seen_ += QStringLiteral("\n  %1 read [%2]").arg(name, address);
      }
      watcher->deleteLater();
    });
  }

  QSet<QString> known_;
  QSet<QString> waiting_;
  QSet<QString> asking_;
  int blank_ = 0;
  QString seen_;
};

void OpenBy(int count, const QStringList& command) {
  NewBlankWindows windows;
  QElapsedTimer clock;
  clock.start();
  Start(command);
  WaitUntil([&] { return windows.Count() >= count; },
            QStringLiteral("%1 blank windows on the bus").arg(count),
            [&] { return windows.Seen(); });
  Print(clock.elapsed());
  if (!windows.Seen().isEmpty()) {
    std::fprintf(stderr, "restore_probe: new windows first read another address:%s\n",
                 qPrintable(windows.Seen()));
  }
}

void OpenFloor(int count, const QString& peer, const QString& path, const QString& interface) {
  NewBlankWindows windows;
  QElapsedTimer clock;
  clock.start();
  // KAFRAN_PROBE_STAGGER spaces the calls this many milliseconds apart, as launchers
  // started one after another reach the browser.
  const int stagger = qEnvironmentVariableIntValue("KAFRAN_PROBE_STAGGER");
  std::vector<QDBusPendingCall> answers;
  for (int i = 0; i < count; ++i) {
    if (i > 0 && stagger > 0) {
      QThread::msleep(static_cast<unsigned long>(stagger));
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(peer, path, interface, QLatin1String(kHostOpenWindowMethod));
    call << QStringLiteral("about:blank");
    answers.push_back(Bus().asyncCall(call, kCallTimeoutMilliseconds));
  }
  WaitUntil(
      [&] {
        for (const QDBusPendingCall& answer : answers) {
          if (!answer.isFinished()) {
            return false;
          }
        }
        return windows.Count() >= count;
      },
      QStringLiteral("%1 windows opened at once").arg(count), [&] { return windows.Seen(); });
  for (const QDBusPendingCall& answer : answers) {
    Answer(answer, QStringLiteral("OpenWindow"));
  }
  Print(clock.elapsed());
  if (!windows.Seen().isEmpty()) {
    std::fprintf(stderr, "restore_probe: new windows first read another address:%s\n",
                 qPrintable(windows.Seen()));
  }
}

struct Row {
  QString title;
  QString address;
  int left;
  int top;
  int width;
  int height;
};

std::vector<Row> ReadRows(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    Fail(QStringLiteral("cannot read %1").arg(path));
  }
  std::vector<Row> rows;
  for (const QByteArray& line : file.readAll().split('\n')) {
    const QStringList fields = QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (fields.isEmpty()) {
      continue;
    }
    if (fields.size() != 6) {
      Fail(QStringLiteral("a row of %1 is not six fields: %2").arg(path, QString::fromUtf8(line)));
    }
    rows.push_back({fields[0], fields[1], fields[2].toInt(), fields[3].toInt(), fields[4].toInt(),
                    fields[5].toInt()});
  }
  return rows;
}

// The top-level windows the window manager lists, with their titles and frames as the X
// server has them: the window's place widened by the frame extents the manager announces.
class X11Frames {
 public:
  X11Frames() : connection_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(connection_) != 0) {
      Fail(QStringLiteral("no X display"));
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    clientList_ = Atom("_NET_CLIENT_LIST");
    name_ = Atom("_NET_WM_NAME");
    utf8_ = Atom("UTF8_STRING");
    extents_ = Atom("_NET_FRAME_EXTENTS");
  }
  ~X11Frames() { xcb_disconnect(connection_); }
  X11Frames(const X11Frames&) = delete;
  X11Frames& operator=(const X11Frames&) = delete;

  // Whether a window whose title starts with the row's title and a blank stands at the
  // row's frame, for every row. The requests for all windows go out before any answer is
  // read.
  bool AllInPlace(const std::vector<Row>& rows) {
    struct Asked {
      xcb_get_property_cookie_t name;
      xcb_get_property_cookie_t extents;
      xcb_get_geometry_cookie_t geometry;
      xcb_translate_coordinates_cookie_t place;
    };
    std::vector<xcb_window_t> windows = Clients();
    std::vector<Asked> asked;
    for (const xcb_window_t window : windows) {
      asked.push_back({xcb_get_property(connection_, 0, window, name_, utf8_, 0, 1024),
                       xcb_get_property(connection_, 0, window, extents_, XCB_ATOM_CARDINAL, 0, 4),
                       xcb_get_geometry(connection_, window),
                       xcb_translate_coordinates(connection_, window, root_, 0, 0)});
    }
    QMap<QString, QList<QRect>> framesByTitle;
    for (const Asked& one : asked) {
      const QString title = TextOf(xcb_get_property_reply(connection_, one.name, nullptr));
      const QMargins extents = ExtentsOf(xcb_get_property_reply(connection_, one.extents, nullptr));
      std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
          xcb_get_geometry_reply(connection_, one.geometry, nullptr), &std::free);
      std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> place(
          xcb_translate_coordinates_reply(connection_, one.place, nullptr), &std::free);
      if (!geometry || !place) {
        continue;
      }
      const QRect inside(place->dst_x, place->dst_y, geometry->width, geometry->height);
      framesByTitle[title.section(QLatin1Char(' '), 0, 0)].append(inside + extents);
    }
    seen_.clear();
    for (auto window = framesByTitle.cbegin(); window != framesByTitle.cend(); ++window) {
      for (const QRect& frame : window.value()) {
        seen_ += QStringLiteral("\n  %1 %2 %3 %4 %5")
                     .arg(window.key())
                     .arg(frame.left())
                     .arg(frame.top())
                     .arg(frame.width())
                     .arg(frame.height());
      }
    }
    bool allInPlace = true;
    for (const Row& row : rows) {
      if (!framesByTitle.value(row.title).contains(
              QRect(row.left, row.top, row.width, row.height))) {
        seen_ += QStringLiteral("\n  (wanted %1 %2 %3 %4 %5)")
                     .arg(row.title)
                     .arg(row.left)
                     .arg(row.top)
                     .arg(row.width)
                     .arg(row.height);
        allInPlace = false;
      }
    }
    return allInPlace;
  }

  // The titles and frames the last look found, for a run that never saw them in place.
  QString Seen() const { return seen_; }

 private:
  xcb_atom_t Atom(const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : XCB_NONE;
  }

  std::vector<xcb_window_t> Clients() {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, root_, clientList_, XCB_ATOM_WINDOW, 0, 4096),
            nullptr),
        &std::free);
    if (!reply) {
      return {};
    }
    const auto* first = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    return {first, first + xcb_get_property_value_length(reply.get()) / 4};
  }

  static QString TextOf(xcb_get_property_reply_t* raw) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(raw, &std::free);
    if (!reply) {
      return {};
    }
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
  }

  static QMargins ExtentsOf(xcb_get_property_reply_t* raw) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(raw, &std::free);
    if (!reply || xcb_get_property_value_length(reply.get()) != 16) {
      return {};
    }
    const auto* sides = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    // Left, right, top, bottom.
    return {static_cast<int>(sides[0]), static_cast<int>(sides[2]), static_cast<int>(sides[1]),
            static_cast<int>(sides[3])};
  }

  xcb_connection_t* connection_;
  xcb_window_t root_ = XCB_NONE;
  xcb_atom_t clientList_ = XCB_NONE;
  xcb_atom_t name_ = XCB_NONE;
  xcb_atom_t utf8_ = XCB_NONE;
  xcb_atom_t extents_ = XCB_NONE;
  QString seen_;
};

// Checks, after the frames, that every row's window is on the bus at its address.
void ExpectAddresses(const std::vector<Row>& rows) {
  QSet<QString> addresses;
  for (const QString& window : BrowserWindows()) {
    addresses.insert(Answer(AskProperty(window, QStringLiteral("LocationURL")), window).toString());
  }
  for (const Row& row : rows) {
    if (!addresses.contains(row.address)) {
      Fail(QStringLiteral("no window on the bus shows %1").arg(row.address));
    }
  }
}

void AwaitArranged(const std::vector<Row>& rows, const QElapsedTimer& clock) {
  X11Frames frames;
  WaitUntil([&] { return frames.AllInPlace(rows); },
            QStringLiteral("every frame in place with its page's title"),
            [&] { return frames.Seen(); });
  const qint64 elapsed = clock.elapsed();
  ExpectAddresses(rows);
  Print(elapsed);
}

// Where KAFRAN_PROBE_KEY_TIME names a file, writes down when the key went, in seconds of
// the wall clock as dbus-monitor --profile stamps messages, to set the bus's calls beside.
void NoteKeyTime() {
  const QString file = qEnvironmentVariable("KAFRAN_PROBE_KEY_TIME");
  if (file.isEmpty()) {
    return;
  }
  timeval now{};
  gettimeofday(&now, nullptr);
  QFile note(file);
  if (!note.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      note.write(QByteArray::number(
          static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) / 1e6, 'f', 6)) < 0) {
    Fail(QStringLiteral("cannot write %1").arg(file));
  }
}

void ArrangeBy(const QString& rowsFile, const QStringList& command) {
  const std::vector<Row> rows = ReadRows(rowsFile);
  QElapsedTimer clock;
  clock.start();
  NoteKeyTime();
  Start(command);
  AwaitArranged(rows, clock);
}

// One window's calls of an arrange, in the order Kafran makes them.
std::vector<std::function<QDBusPendingCall()>> CallsFor(const QString& window, const Row& row) {
  return {[=] { return Navigate(window, row.address); },
          [=] { return WriteProperty(window, QStringLiteral("Left"), row.left); },
          [=] { return WriteProperty(window, QStringLiteral("Top"), row.top); },
          [=] { return WriteProperty(window, QStringLiteral("Width"), row.width); },
          [=] { return WriteProperty(window, QStringLiteral("Height"), row.height); }};
}

// Sends the calls one after another, each once the one before is answered.
void SendChained(std::shared_ptr<std::vector<std::function<QDBusPendingCall()>>> calls,
                 std::size_t next) {
  if (next == calls->size()) {
    return;
  }
  auto* watcher = new QDBusPendingCallWatcher((*calls)[next]());
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [calls, next, watcher] {
    Answer(*watcher, QStringLiteral("a chained call"));
    watcher->deleteLater();
    SendChained(calls, next + 1);
  });
}

void ArrangeFloor(const QString& rowsFile, bool chained) {
  const std::vector<Row> rows = ReadRows(rowsFile);
  QStringList blank;
  for (const QString& window : BrowserWindows()) {
    if (!window.startsWith(QLatin1String(kBrowserInstancePrefix)) &&
        Answer(AskProperty(window, QStringLiteral("LocationURL")), window).toString() ==
            QLatin1String("about:blank")) {
      blank.append(window);
    }
  }
  if (blank.size() < static_cast<qsizetype>(rows.size())) {
    Fail(QStringLiteral("%1 blank windows for %2 rows").arg(blank.size()).arg(rows.size()));
  }
  QElapsedTimer clock;
  clock.start();
  std::vector<QDBusPendingCall> answers;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto calls = std::make_shared<std::vector<std::function<QDBusPendingCall()>>>(
        CallsFor(blank.at(static_cast<qsizetype>(i)), rows[i]));
    if (chained) {
      SendChained(calls, 0);
    } else {
      for (const auto& call : *calls) {
        answers.push_back(call());
      }
    }
  }
  for (const QDBusPendingCall& answer : answers) {
    auto* watcher = new QDBusPendingCallWatcher(answer);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [watcher] {
      Answer(*watcher, QStringLiteral("a call sent at once"));
      watcher->deleteLater();
    });
  }
  AwaitArranged(rows, clock);
}

// Closes every browser window but the named ones, as "Zamknij wszystkie okienka" does,
// and waits until they have left the bus.
void CloseAllBut(const QStringList& keep) {
  QStringList closing;
  for (const QString& window : BrowserWindows()) {
    if (keep.contains(window)) {
      continue;
    }
    const qlonglong handle =
        Answer(AskProperty(window, QStringLiteral("HWND")), window).toLongLong();
    QDBusMessage post = QDBusMessage::createMethodCall(
        QLatin1String(kWindowNamePrefix) + QString::number(handle),
        QLatin1String(kWindowObjectPath), QLatin1String(kWindowInterface),
        QLatin1String(kWindowPostMessageMethod));
    post << kSysCommandMessage << static_cast<qulonglong>(kSysCommandClose) << qlonglong{0};
    post.setAutoStartService(false);
    Bus().send(post);
    closing.append(window);
  }
  WaitUntil(
      [&] {
        const QStringList now = BrowserWindows();
        for (const QString& window : closing) {
          if (now.contains(window)) {
            return false;
          }
        }
        return true;
      },
      QStringLiteral("the windows closed"));
}

// A host that opens nothing and answers at once, owning a host's name: what is left of a
// hand-off is the launcher's own time.
class InstantHost : public QDBusVirtualObject {
 public:
  explicit InstantHost(const QElapsedTimer& clock) : clock_(clock) {}

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() == QLatin1String(kHostLastFocusedMethod)) {
      connection.send(message.createReply(QVariant::fromValue(qulonglong{1})));
      return true;
    }
    if (message.member() == QLatin1String(kHostOpenWindowMethod)) {
      arrivals.push_back(clock_.elapsed());
      connection.send(message.createReply());
      return true;
    }
    return false;
  }

  std::vector<qint64> arrivals;

 private:
  const QElapsedTimer& clock_;
};

// Starts the launcher this many times back to back, as Kafran's "Otwórz okienka" does,
// with a host that answers at once; prints when the first and the last request reached
// the host and when the last launcher ended, in milliseconds from the first start, and the
// processor time each launcher took.
void StandInForAHost(InstantHost& host) {
  const QString name = QLatin1String(kHostNamePrefix) +
                       QStringLiteral("firefox.host%1").arg(QCoreApplication::applicationPid());
  if (!Bus().registerVirtualObject(QLatin1String(kHostObjectPath), &host) ||
      !Bus().registerService(name)) {
    Fail(QStringLiteral("could not stand in for a host"));
  }
}

void Launchers(int count, const QString& launcher) {
  QElapsedTimer clock;
  InstantHost host(clock);
  StandInForAHost(host);
  std::vector<std::unique_ptr<QProcess>> launchers;
  int ended = 0;
  qint64 lastEnd = 0;
  clock.start();
  for (int i = 0; i < count; ++i) {
    auto process = std::make_unique<QProcess>();
    QObject::connect(process.get(), &QProcess::finished, [&](int status) {
      if (status != 0) {
        Fail(QStringLiteral("a launcher ended with status %1").arg(status));
      }
      ++ended;
      lastEnd = clock.elapsed();
    });
    process->start(launcher, {QStringLiteral("about:blank")});
    launchers.push_back(std::move(process));
  }
  WaitUntil([&] { return ended == count; }, QStringLiteral("every launcher end"));
  if (static_cast<int>(host.arrivals.size()) != count) {
    Fail(QStringLiteral("%1 requests for %2 launchers").arg(host.arrivals.size()).arg(count));
  }
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);
  const double cpuMilliseconds =
      (static_cast<double>(children.ru_utime.tv_sec + children.ru_stime.tv_sec) * 1000.0 +
       static_cast<double>(children.ru_utime.tv_usec + children.ru_stime.tv_usec) / 1000.0) /
      count;
  std::printf("first at the host %lld ms, last %lld ms, last ended %lld ms, %.1f ms CPU each\n",
              static_cast<long long>(host.arrivals.front()),
              static_cast<long long>(host.arrivals.back()), static_cast<long long>(lastEnd),
              cpuMilliseconds);
}

// The same from Kafran's key: when the first and the last of its launchers reached a host
// that answers at once, in milliseconds from the key.
void LaunchBy(int count, const QStringList& command) {
  QElapsedTimer clock;
  InstantHost host(clock);
  StandInForAHost(host);
  clock.start();
  Start(command);
  WaitUntil([&] { return static_cast<int>(host.arrivals.size()) >= count; },
            QStringLiteral("%1 requests at the host").arg(count));
  std::printf("first at the host %lld ms, last %lld ms\n",
              static_cast<long long>(host.arrivals.front()),
              static_cast<long long>(host.arrivals.back()));
}

QStringList After(const QStringList& arguments, qsizetype from) {
  if (arguments.size() <= from + 1 || arguments.at(from) != QLatin1String("--")) {
    Fail(QStringLiteral("expected -- and a command"));
  }
  return arguments.mid(from + 1);
}

}  // namespace

int main(int argc, char* argv[]) {
  const QCoreApplication application(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  const QString mode = arguments.value(1);
  if (!Bus().isConnected()) {
    Fail(QStringLiteral("no session bus"));
  }
  if (mode == QLatin1String("open-by") && arguments.size() > 2) {
    OpenBy(arguments.at(2).toInt(), After(arguments, 3));
  } else if (mode == QLatin1String("open-floor") && arguments.size() == 6) {
    OpenFloor(arguments.at(2).toInt(), arguments.at(3), arguments.at(4), arguments.at(5));
  } else if (mode == QLatin1String("arrange-by") && arguments.size() > 2) {
    ArrangeBy(arguments.at(2), After(arguments, 3));
  } else if (mode == QLatin1String("arrange-floor") && arguments.size() >= 3) {
    ArrangeFloor(arguments.at(2), arguments.value(3) == QLatin1String("chained"));
  } else if (mode == QLatin1String("close-all-but")) {
    CloseAllBut(arguments.mid(2));
  } else if (mode == QLatin1String("launch-by") && arguments.size() > 2) {
    LaunchBy(arguments.at(2).toInt(), After(arguments, 3));
  } else if (mode == QLatin1String("launchers") && arguments.size() == 4) {
    Launchers(arguments.at(2).toInt(), arguments.at(3));
  } else {
    Fail(QStringLiteral("unknown use; see the comment at the top of RestoreProbe.cpp"));
  }
  return 0;
}
