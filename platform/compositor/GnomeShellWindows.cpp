/*
 * Turns listing and placing into method calls to one object on the session bus and turns the
 * replies into the callbacks' results. List and MoveResizeFrame go through CallAsync and return
 * before the reply; Available blocks instead. A bus error, a timeout included, arrives as a reply
 * of another type than ReplyMessage, and its text becomes the reason.
 */
#include "GnomeShellWindows.h"

#include <QDBusMessage>
#include <QDBusPendingReply>
#include <utility>

#include "AsyncBusCall.h"
#include "WindowListJson.h"

namespace {

// The shell answers from its main loop: a busy one still takes well under this.
constexpr int kAnswerMilliseconds = 2000;

QDBusMessage ExtensionCall(const char* method) {
  return QDBusMessage::createMethodCall(
      QLatin1String(GnomeShellWindows::kService), QLatin1String(GnomeShellWindows::kPath),
      QLatin1String(GnomeShellWindows::kInterface), QLatin1String(method));
}

// Calls the extension and hands the reply over once it comes.
void CallExtension(QDBusConnection& bus, const QDBusMessage& call,
                   std::function<void(const QDBusMessage& reply)> done) {
  CallAsync(bus, call, kAnswerMilliseconds, std::move(done));
}

}  // namespace

GnomeShellWindows::GnomeShellWindows(QDBusConnection bus) : bus_(std::move(bus)) {}

bool GnomeShellWindows::Available(const QDBusConnection& bus) {
  // Waits up to 2000 ms for the answer. A normal reply is enough; the list in it is not parsed.
  const QDBusMessage reply = bus.call(ExtensionCall("List"), QDBus::Block, kAnswerMilliseconds);
  return reply.type() == QDBusMessage::ReplyMessage;
}

void GnomeShellWindows::List(Listed listed) {
  CallExtension(
      bus_, ExtensionCall("List"), [listed = std::move(listed)](const QDBusMessage& reply) {
        if (reply.type() != QDBusMessage::ReplyMessage) {
          listed(std::nullopt, reply.errorMessage());
          return;
        }
        // A reply can arrive intact and still hold text that does not parse, which is reported as
        // a failure with a reason of its own.
        const std::optional<QList<CompositorWindow>> windows =
            WindowsFromJson(reply.arguments().value(0).toString());
        listed(windows,
               windows ? QString()
                       : QStringLiteral("rozszerzenie GNOME Shell odpowiedziało niezrozumiale"));
      });
}

void GnomeShellWindows::MoveResizeFrame(const QString& id, const Frame& frame, Placed placed) {
  QDBusMessage call = ExtensionCall("MoveResizeFrame");
  // D-Bus arguments are typed: the id goes as an unsigned 64-bit number, the frame as four 32-bit
  // ints.
  call.setArguments(
      {QVariant::fromValue(id.toULongLong()), frame.left, frame.top, frame.width, frame.height});
  CallExtension(bus_, call, [placed = std::move(placed)](const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage) {
      placed(reply.errorMessage());
    } else if (!reply.arguments().value(0).toBool()) {
      placed(QStringLiteral("okno zostało zamknięte"));
    } else {
      placed(QString());
    }
  });
}
