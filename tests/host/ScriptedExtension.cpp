/*
 * Runs the host as a child process and trades length-prefixed JSON with it over its pipes.
 * Construction returns only once the host's name is on the bus, so a test can send straight away.
 * Outgoing messages all pass through SendBytes; incoming bytes gather in one buffer, from which
 * NextCommand and TakeCommand cut whole frames. A command taken there is handed back to Answer or
 * Refuse, which need its id. Window handles are learned from the bus and remembered.
 */
#include "ScriptedExtension.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <stdexcept>

#include "BusProtocol.h"
#include "BusTestSupport.h"
#include "HostNames.h"

namespace {

// Ample for the host to start and answer under the sanitizers on a loaded machine.
constexpr int kWaitMilliseconds = 30000;

}  // namespace

QStringList ScriptedExtension::ChromiumArguments() {
  return {QLatin1String(kChromiumExtensionOrigin)};
}

QStringList ScriptedExtension::FirefoxArguments() {
  return {QStringLiteral("/usr/lib/mozilla/native-messaging-hosts/pl.kafran.host.json"),
          QLatin1String(kFirefoxExtensionId)};
}

// Everything else in the environment is passed on, the session bus address included, so that host
// and test meet on the same bus.
QProcessEnvironment ScriptedExtension::X11Session() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "SWAYSOCK"}) {
    environment.remove(QLatin1String(name));
  }
  return environment;
}

// When this throws, the class's destructor does not run; process_'s own destructor then kills a
// host that is still running.
ScriptedExtension::ScriptedExtension(const QStringList& arguments,
                                     const QProcessEnvironment& environment) {
  process_.setProcessEnvironment(environment);
  process_.start(QStringLiteral(KAFRAN_HOST), arguments);
  if (!process_.waitForStarted()) {
    throw std::runtime_error("the host did not start: " + process_.errorString().toStdString());
  }
  // The number of arguments alone decides which name is waited for: two mean Firefox, any other
  // count Chromium.
  const QString kind =
      arguments.size() == 2 ? QStringLiteral("firefox") : QStringLiteral("chromium");
  // A host that dies while starting ends the wait too, so the test fails at once with its error
  // output rather than after the limit.
  const bool joined = WaitUntil([&] {
    return process_.state() == QProcess::NotRunning ||
           QDBusConnection::sessionBus().interface()->isServiceRegistered(HostName(kind));
  });
  if (!joined || process_.state() == QProcess::NotRunning) {
    throw std::runtime_error("the host did not join the bus: " + ErrorOutput().toStdString());
  }
}

ScriptedExtension::~ScriptedExtension() {
  CloseAndWait();
}

QByteArray ScriptedExtension::Frame(const QByteArray& body) {
  QByteArray frame(4, '\0');
  const auto length = static_cast<quint32>(body.size());
  // Lowest byte first: a body of 300 bytes (0x12C) gets the prefix 2C 01 00 00.
  for (int i = 0; i < 4; ++i) {
    frame[i] = static_cast<char>((length >> (8 * i)) & 0xFFU);
  }
  return frame + body;
}

void ScriptedExtension::SendBytes(const QByteArray& bytes) {
  process_.write(bytes);
  // Each wait writes only as much as the pipe takes at once.
  while (process_.bytesToWrite() > 0 && process_.waitForBytesWritten(kWaitMilliseconds)) {
  }
}

void ScriptedExtension::Send(const QJsonObject& message) {
  SendBytes(Frame(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void ScriptedExtension::SendWindows(const QJsonArray& windows) {
  Send(
      {{QStringLiteral("event"), QStringLiteral("windows")}, {QStringLiteral("windows"), windows}});
}

// Never waits. On false the bytes stay in received_ and message is untouched, so a frame that
// arrives in pieces is completed by a later call; frames behind the first stay for the next one.
bool ScriptedExtension::TakeFrame(QJsonObject* message) {
  received_.append(process_.readAllStandardOutput());
  if (received_.size() < 4) {
    return false;
  }
  quint32 length = 0;
  for (int i = 0; i < 4; ++i) {
    // Without the step through unsigned char, a length byte such as C8 (200) would be
    // sign-extended where char is signed and set all the higher bits.
    length |= static_cast<quint32>(static_cast<unsigned char>(received_.at(i))) << (8 * i);
  }
  if (static_cast<quint32>(received_.size()) < 4 + length) {
    return false;
  }
  *message = QJsonDocument::fromJson(received_.mid(4, static_cast<qsizetype>(length))).object();
  received_.remove(0, static_cast<qsizetype>(length) + 4);
  return true;
}

QJsonObject ScriptedExtension::NextCommand() {
  QElapsedTimer waited;
  waited.start();
  QJsonObject command;
  while (!TakeFrame(&command)) {
    // The pieces of one frame share a single limit: each wait gets only what is left of it.
    const qint64 left = kWaitMilliseconds - waited.elapsed();
    if (left <= 0 || !process_.waitForReadyRead(static_cast<int>(left))) {
      ADD_FAILURE() << "the host sent no command";
      return {};
    }
  }
  return command;
}

// The buffer is tried first, since a frame already read into it would bring no new readiness
// signal. There is one wait at most, so a frame still incomplete after it gives false.
bool ScriptedExtension::TakeCommand(QJsonObject* command, int waitMilliseconds) {
  return TakeFrame(command) || (process_.waitForReadyRead(waitMilliseconds) && TakeFrame(command));
}

void ScriptedExtension::Answer(const QJsonObject& command, const QJsonValue& result) {
  Send({{QStringLiteral("reply"), command.value(QStringLiteral("id"))},
        {QStringLiteral("result"), result}});
}

void ScriptedExtension::Refuse(const QJsonObject& command, const QString& reason) {
  Send({{QStringLiteral("reply"), command.value(QStringLiteral("id"))},
        {QStringLiteral("error"), reason}});
}

int ScriptedExtension::CloseAndWait() {
  if (process_.state() != QProcess::NotRunning) {
    // The host reads this as the end of its input. One that outlasts the limit is killed and
    // counts as -1, as does a crash.
    process_.closeWriteChannel();
    if (!process_.waitForFinished(kWaitMilliseconds)) {
      process_.kill();
      process_.waitForFinished(kWaitMilliseconds);
      return -1;
    }
  }
  return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

QByteArray ScriptedExtension::ErrorOutput() {
  // Reading empties the process's own buffer, so errors_ keeps the earlier text and each call
  // returns it from the start.
  errors_.append(process_.readAllStandardError());
  return errors_;
}

QString ScriptedExtension::HostName(const QString& kind) const {
  return QStringLiteral("%1%2.host%3").arg(QLatin1String(kHostNamePrefix), kind).arg(Pid());
}

qlonglong ScriptedExtension::Handle(quint32 serial) const {
  // Each window's key is drawn at random, so the handles are read off the browser names
  // of the host's windows on the bus, and kept for the windows that have left since: a
  // window's key does not change once it is on the bus.
  if (const auto known = handles_.constFind(serial); known != handles_.cend()) {
    return *known;
  }
  // The word after the process number keeps host 123 from matching the names of host 1234.
  const QString host = QStringLiteral(".host%1window").arg(Pid());
  const QStringList names = QDBusConnection::sessionBus().interface()->registeredServiceNames();
  for (const QString& name : names) {
    const qsizetype at = name.indexOf(host);
    if (!name.startsWith(QLatin1String(kBrowserNamePrefix)) || at < 0) {
      continue;
    }
    const qsizetype key = name.indexOf(QLatin1String("key"), at);
    bool serialRead = false;
    bool keyRead = false;
    // With process 1234, ".host1234window2key00ab12cd" gives serial 2 and key 0xab12cd. A name
    // where either number fails to parse is skipped.
    const uint serialOf = name.mid(at + host.size(), key - at - host.size()).toUInt(&serialRead);
    const uint keyOf = name.mid(key + 3).toUInt(&keyRead, 16);
    if (serialRead && keyRead) {
      // Process number in the upper 32 bits, key in the lower: 1234 (0x4D2) and 0xab12cd make
      // 0x4D200AB12CD. Each window found is kept, not just the one asked for.
      handles_.insert(serialOf,
                      static_cast<qlonglong>((static_cast<qulonglong>(Pid()) << 32) | keyOf));
    }
  }
  // A window never seen on the bus has no handle: 0 is none's.
  return handles_.value(serial, 0);
}

QString ScriptedExtension::WindowName(quint32 serial) const {
  return QLatin1String(kWindowNamePrefix) + QString::number(Handle(serial));
}

QJsonObject TabReport(int id, int windowId, const QString& url, bool active) {
  return {{QStringLiteral("id"), id},
          {QStringLiteral("windowId"), windowId},
          {QStringLiteral("url"), url},
          {QStringLiteral("pendingUrl"), QString()},
          {QStringLiteral("active"), active}};
}

QJsonObject WindowReport(int id, int left, int top, int width, int height, const QJsonArray& tabs) {
  QJsonObject window{{QStringLiteral("id"), id},         {QStringLiteral("left"), left},
                     {QStringLiteral("top"), top},       {QStringLiteral("width"), width},
                     {QStringLiteral("height"), height}, {QStringLiteral("focused"), false}};
  // Without tabs the member is left out altogether, not sent as an empty array.
  if (!tabs.isEmpty()) {
    window.insert(QStringLiteral("tabs"), tabs);
  }
  return window;
}
