#include "KWinWindows.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <utility>

#include "AsyncBusCall.h"
#include "WindowListJson.h"

namespace {

// KWin runs each script from its main loop, which a loaded machine keeps busy drawing:
// a script may take seconds there. It gets what the host gives any call to the browser
// (CommandChannel::kAnswerMilliseconds), so that a read still ends within Kafran's five.
constexpr int kAnswerMilliseconds = 4000;

const QString kScripting = QStringLiteral("org.kde.kwin.Scripting");

// A text as a JavaScript string literal: JSON's quoting is JavaScript's.
QString Quoted(const QString& text) {
  // The text goes through a JSON array of one element, whose brackets are then cut off: a"b
  // becomes ["a\"b"], and mid(1, 8 - 2) leaves "a\"b" with its quotes and escapes.
  const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// KWin 6 names clientList windowList.
const char kWindowsFunction[] = R"js(
const windows = () => (workspace.windowList ? workspace.windowList() : workspace.clientList());
)js";

// The normal windows with their frames, in the order KWin made them; a window counts as
// filling the screen when it is full screen or covers the whole area a maximised window
// gets.
const char kListScript[] = R"js(
const answer = JSON.stringify(windows().map((c, sequence) => {
  const frame = c.frameGeometry;
  const area = workspace.clientArea(KWin.MaximizeArea, c);
  return {
    id: String(c.internalId), pid: c.pid, title: c.caption,
    x: frame.x, y: frame.y, width: frame.width, height: frame.height,
    maximized: c.fullScreen || (frame.x === area.x && frame.y === area.y &&
                                frame.width === area.width && frame.height === area.height),
    sequence: sequence, normal: c.normalWindow,
  };
}).filter((c) => c.normal));
)js";

// Takes id, x, y, width and height from the lines before it.
const char kMoveScript[] = R"js(
const target = windows().find((c) => String(c.internalId) === id);
if (target) {
  target.fullScreen = false;
  target.setMaximize(false, false);
  target.frameGeometry = { x: x, y: y, width: width, height: height };
}
const answer = target ? "true" : "false";
)js";

// Calls KWin and hands the reply over once it comes.
void CallKWin(QDBusConnection& bus, const QDBusMessage& call,
              std::function<void(const QDBusMessage& reply)> done) {
  CallAsync(bus, call, kAnswerMilliseconds, std::move(done));
}

QDBusMessage ScriptingCall(const char* method, const QVariantList& arguments) {
  QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(KWinWindows::kService),
                                                     QStringLiteral("/Scripting"), kScripting,
                                                     QLatin1String(method));
  call.setArguments(arguments);
  return call;
}

}  // namespace

KWinWindows::KWinWindows(QDBusConnection bus) : bus_(std::move(bus)) {}

// The bus holds a plain pointer to this object for kAnswerPath, so it has to be taken back before
// the object is gone.
KWinWindows::~KWinWindows() {
  bus_.unregisterObject(QLatin1String(kAnswerPath));
}

bool KWinWindows::Listen(QString* error) {
  // The owner is KWin's unique connection name, not org.kde.KWin: incoming messages carry the
  // sender's unique name, and handleMessage compares the two.
  kwin_ = bus_.interface()->serviceOwner(QLatin1String(kService)).value();
  if (kwin_.isEmpty() || !folder_.isValid()) {
    *error = QStringLiteral("KWin nie działa albo nie ma gdzie zapisać skryptu");
    return false;
  }
  // From here on calls to kAnswerPath reach handleMessage, so this comes before any script is run.
  if (!bus_.registerVirtualObject(QLatin1String(kAnswerPath), this)) {
    *error = bus_.lastError().message();
    return false;
  }
  return true;
}

// A virtual object has no slots for Qt to describe, so the one method, Answer with the token and
// the JSON text, is written out by hand.
QString KWinWindows::introspect(const QString& /*path*/) const {
  return QStringLiteral(
             "<interface name=\"%1\"><method name=\"Answer\"><arg type=\"s\" direction=\"in\"/>"
             "<arg type=\"s\" direction=\"in\"/></method></interface>")
      .arg(QLatin1String(kAnswerInterface));
}

bool KWinWindows::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
  if (message.member() != QLatin1String("Answer") || message.arguments().size() != 2) {
    // False tells QtDBus that the call was not handled here, and it sends the caller its own
    // error.
    return false;
  }
  // Only KWin answers the scripts it runs.
  if (message.service() != kwin_) {
    // A refused call counts as handled, hence true below: this error is already its reply.
    connection.send(
        message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                 QStringLiteral("Only KWin answers here.")));
    return true;
  }
  // KWin gets its reply before Finish runs the caller's callback, which may take its time or ask
  // for another script.
  connection.send(message.createReply());
  // The first argument is the token the script was written with, the second its JSON. An unknown
  // token is dropped in Finish.
  Finish(message.arguments().at(0).toString(), message.arguments().at(1).toString(), QString());
  return true;
}

void KWinWindows::RunScript(const QString& body, Answered answered) {
  // The queue is used even when nothing runs, so that scripts start in the order they were asked
  // for.
  queue_.append({body, std::move(answered)});
  if (!running_) {
    StartNext();
  }
}

void KWinWindows::StartNext() {
  if (queue_.isEmpty()) {
    return;
  }
  running_ = true;
  auto [body, answered] = queue_.takeFirst();
  const QString token = QString::number(++lastToken_);
  const QString plugin =
      QStringLiteral("kafran-%1-%2").arg(QCoreApplication::applicationPid()).arg(token);
  const QString path = folder_.filePath(token + QStringLiteral(".js"));
  QFile script(path);
  const QString text = QLatin1String(kWindowsFunction) + body +
                       QStringLiteral("callDBus(%1, %2, %3, \"Answer\", %4, answer);\n")
                           .arg(Quoted(bus_.baseService()), Quoted(QLatin1String(kAnswerPath)),
                                Quoted(QLatin1String(kAnswerInterface)), Quoted(token));
  if (!script.open(QIODevice::WriteOnly) || script.write(text.toUtf8()) < 0 || !script.flush()) {
    answered(std::nullopt, QStringLiteral("nie można zapisać skryptu KWin"));
    running_ = false;
    StartNext();
    return;
  }
  script.close();
  waiting_.insert(token, {plugin, std::move(answered)});
  QTimer::singleShot(kAnswerMilliseconds, this, [this, token] {
    Finish(token, std::nullopt, QStringLiteral("KWin nie odpowiedział w czasie"));
  });
  // KWin numbers a script by how many are loaded, so while another program loads and
  // unloads scripts of its own, ours may get the number, and the D-Bus path, of one of
  // theirs: run on that path would start theirs, never ours. start runs every loaded
  // script that is not running yet, ours among them, whatever its number.
  CallKWin(bus_, ScriptingCall("loadScript", {path, plugin}),
           [this, token](const QDBusMessage& loaded) {
             if (loaded.type() != QDBusMessage::ReplyMessage) {
               Finish(token, std::nullopt, loaded.errorMessage());
               return;
             }
             CallKWin(bus_, ScriptingCall("start", {}), [this, token](const QDBusMessage& ran) {
               if (ran.type() != QDBusMessage::ReplyMessage) {
                 Finish(token, std::nullopt, ran.errorMessage());
               }
             });
           });
}

void KWinWindows::Finish(const QString& token, const std::optional<QString>& json,
                         const QString& error) {
  // Whichever of the answer, an error and the timeout comes first takes the entry out, so the
  // caller is called once.
  const auto found = waiting_.find(token);
  if (found == waiting_.end()) {
    return;  // answered already, or too late
  }
  // Moved out before the erase, which destroys the entry, as the plugin name and the callback are
  // still needed below.
  const Waiting waiting = std::move(found.value());
  waiting_.erase(found);
  QFile::remove(folder_.filePath(token + QStringLiteral(".js")));
  // The next script is loaded once KWin has let this one go, so that it does not take
  // the number of a script on its way out.
  CallKWin(bus_, ScriptingCall("unloadScript", {waiting.plugin}), [this](const QDBusMessage&) {
    // The reply is not looked at: an unload that failed or timed out must not hold up the queue
    // for good.
    running_ = false;
    StartNext();
  });
  // Comes last, when the entry and the file are gone, so the callback may call List or
  // MoveResizeFrame again.
  waiting.answered(json, error);
}

void KWinWindows::List(Listed listed) {
  RunScript(QLatin1String(kListScript),
            [listed = std::move(listed)](const std::optional<QString>& json, const QString& error) {
              if (!json) {
                listed(std::nullopt, error);
                return;
              }
              // Text that is not a JSON array gives nothing here, and the caller then gets an
              // error text instead of an empty list.
              const std::optional<QList<CompositorWindow>> windows = WindowsFromJson(*json);
              listed(windows,
                     windows ? QString() : QStringLiteral("KWin odpowiedział niezrozumiale"));
            });
}

void KWinWindows::MoveResizeFrame(const QString& id, const Frame& frame, Placed placed) {
  // The frame is put before the script as constants, for example const x = 10; for a left edge of
  // 10. The id is quoted, since the script compares it as a string.
  const QString body = QStringLiteral(
                           "const id = %1;\nconst x = %2;\nconst y = %3;\n"
                           "const width = %4;\nconst height = %5;\n")
                           .arg(Quoted(id))
                           .arg(frame.left)
                           .arg(frame.top)
                           .arg(frame.width)
                           .arg(frame.height) +
                       QLatin1String(kMoveScript);
  RunScript(body,
            [placed = std::move(placed)](const std::optional<QString>& json, const QString& error) {
              if (!json) {
                placed(error);
              } else if (*json != QLatin1String("true")) {
                // The script answers false when no window has this id any more.
                placed(QStringLiteral("okno zostało zamknięte"));
              } else {
                placed(QString());
              }
            });
}
