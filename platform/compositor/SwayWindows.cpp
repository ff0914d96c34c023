/*
 * Talks to sway over its Unix socket with blocking calls: both List and MoveResizeFrame call their
 * callback before they return. Ask does the exchange for both, opening a new connection for each
 * request: it sends a header and a payload, then reads a header and the payload whose length it
 * gives. List walks the JSON tree that comes back into a flat list, and MoveResizeFrame sends one
 * line of commands and checks their results.
 */
#include "SwayWindows.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

constexpr quint32 kRunCommand = 0;
constexpr quint32 kGetTree = 4;
constexpr char kMagic[] = "i3-ipc";
// Leaves out the zero that ends the C string, which is not sent.
constexpr qsizetype kMagicSize = 6;
// The magic text is followed by two 32-bit numbers, the payload's length and the message type: 6 +
// 4 + 4 = 14 bytes.
constexpr qsizetype kHeaderSize = kMagicSize + 8;
// A tree of a few hundred windows is well under this; more is not sway's.
constexpr quint32 kLongestReply = 64U * 1024U * 1024U;
// sway answers from its main loop; a busy one still takes well under this.
constexpr int kAnswerSeconds = 2;

// The socket's end, closed with it.
class Socket {
 public:
  // SOCK_CLOEXEC keeps the descriptor out of programs this process starts. A failed call leaves a
  // negative number, which Ask tests.
  Socket() : descriptor_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
  ~Socket() {
    if (descriptor_ >= 0) {
      ::close(descriptor_);
    }
  }
  // A copy would close the same descriptor a second time, by then perhaps another file's.
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int Descriptor() const { return descriptor_; }

 private:
  int descriptor_;
};

// One write may take part of the bytes: if 10 of 14 go out, the next round starts at byte 10 with
// 4 left. A signal only repeats the round; an error or the socket's time limit gives false.
bool WriteAll(int descriptor, const QByteArray& bytes) {
  qsizetype written = 0;
  while (written < bytes.size()) {
    const ssize_t now = ::write(descriptor, bytes.constData() + written,
                                static_cast<size_t>(bytes.size() - written));
    if (now < 0 && errno == EINTR) {
      continue;
    }
    if (now <= 0) {
      return false;
    }
    written += now;
  }
  return true;
}

// Reads exactly size bytes, as a stream may hand them over in pieces. An end of the stream before
// that is a failure, and a size of 0 succeeds without reading.
bool ReadAll(int descriptor, char* into, qsizetype size) {
  qsizetype read = 0;
  while (read < size) {
    const ssize_t now = ::read(descriptor, into + read, static_cast<size_t>(size - read));
    if (now < 0 && errno == EINTR) {
      continue;
    }
    if (now <= 0) {
      return false;
    }
    read += now;
  }
  return true;
}

// Every window (a node with a process) under the node, tiled and floating alike.
void CollectWindows(const QJsonObject& node, QList<CompositorWindow>* windows) {
  // Nodes without a process, such as outputs and workspaces, read as 0 here: they are not listed,
  // but their children are still visited below.
  const qint64 pid = node.value(QStringLiteral("pid")).toInteger();
  if (pid > 0) {
    const QJsonObject rect = node.value(QStringLiteral("rect")).toObject();
    const qint64 id = node.value(QStringLiteral("id")).toInteger();
    windows->append(
        {QString::number(id),
         pid,
         node.value(QStringLiteral("name")).toString(),
         {rect.value(QStringLiteral("x")).toInt(), rect.value(QStringLiteral("y")).toInt(),
          rect.value(QStringLiteral("width")).toInt(),
          rect.value(QStringLiteral("height")).toInt()},
         node.value(QStringLiteral("fullscreen_mode")).toInt() != 0,
         // sway numbers its containers in the order it makes them.
         id});
  }
  // Floating windows hang under a key of their own, so following nodes alone would miss every
  // window that MoveResizeFrame has made floating.
  for (const char* children : {"nodes", "floating_nodes"}) {
    for (const auto& child : node.value(QLatin1String(children)).toArray()) {
      CollectWindows(child.toObject(), windows);
    }
  }
}

}  // namespace

SwayWindows::SwayWindows(QString socketPath) : socketPath_(std::move(socketPath)) {}

std::optional<QByteArray> SwayWindows::Ask(quint32 type, const QByteArray& payload,
                                           QString* error) const {
  // Lives for this one request: every return below closes it.
  const Socket socket;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray path = socketPath_.toLocal8Bit();
  // The path must be shorter than sun_path, not just as long: the structure was zeroed, so the
  // byte left over ends the path.
  if (socket.Descriptor() < 0 || path.size() >= static_cast<qsizetype>(sizeof(address.sun_path))) {
    *error = QStringLiteral("nie można połączyć się ze sway");
    return std::nullopt;
  }
  std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
  // The limit holds for a single wait on the socket. It is set before connect, as on Linux the
  // sending limit bounds connecting too.
  const timeval limit{kAnswerSeconds, 0};
  ::setsockopt(socket.Descriptor(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
  ::setsockopt(socket.Descriptor(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
  if (::connect(socket.Descriptor(), reinterpret_cast<const sockaddr*>(&address),
                sizeof(address)) != 0) {
    *error = QStringLiteral("nie można połączyć się ze sway: %1")
                 .arg(QString::fromLocal8Bit(std::strerror(errno)));
    return std::nullopt;
  }
  // The two numbers go out as they lie in memory, in the machine's own byte order, which the
  // protocol uses. A request for the tree has no payload, so it is the 14 header bytes with length
  // 0 and type 4.
  QByteArray request(kMagic, kMagicSize);
  const auto length = static_cast<quint32>(payload.size());
  request.append(reinterpret_cast<const char*>(&length), sizeof(length));
  request.append(reinterpret_cast<const char*>(&type), sizeof(type));
  request.append(payload);
  char header[kHeaderSize];
  // The tests stop at the first that fails, so the header is compared only after it was read
  // whole.
  if (!WriteAll(socket.Descriptor(), request) ||
      !ReadAll(socket.Descriptor(), header, kHeaderSize) ||
      std::memcmp(header, kMagic, kMagicSize) != 0) {
    *error = QStringLiteral("sway nie odpowiedział");
    return std::nullopt;
  }
  quint32 replyLength = 0;
  // Copied out because the number starts at byte 6, where a 32-bit read may not be aligned. The
  // reply's type, in the last four bytes, is not looked at.
  std::memcpy(&replyLength, header + kMagicSize, sizeof(replyLength));
  // Tested before the buffer is made, so that a nonsense length does not ask for up to 4 GB.
  if (replyLength > kLongestReply) {
    *error = QStringLiteral("sway odpowiedział niezrozumiale");
    return std::nullopt;
  }
  QByteArray reply(static_cast<qsizetype>(replyLength), '\0');
  if (!ReadAll(socket.Descriptor(), reply.data(), reply.size())) {
    *error = QStringLiteral("sway nie odpowiedział");
    return std::nullopt;
  }
  return reply;
}

void SwayWindows::List(Listed listed) {
  QString error;
  const std::optional<QByteArray> tree = Ask(kGetTree, QByteArray(), &error);
  if (!tree) {
    listed(std::nullopt, error);
    return;
  }
  const QJsonDocument document = QJsonDocument::fromJson(*tree);
  if (!document.isObject()) {
    listed(std::nullopt, QStringLiteral("sway odpowiedział niezrozumiale"));
    return;
  }
  QList<CompositorWindow> windows;
  CollectWindows(document.object(), &windows);
  listed(windows, QString());
}

// Id 7 with a frame of 800 by 600 at 0, 0 gives "[con_id=7] fullscreen disable, floating enable,
// resize set 800 600, move position 0 0". Text that is not a number becomes 0, so an id cannot
// bring in commands of its own. Floating comes before the size and the place, which a tiled window
// would not keep.
void SwayWindows::MoveResizeFrame(const QString& id, const Frame& frame, Placed placed) {
  // The id is sway's own number, given back as a number; the size before the place, as
  // a floating window's resize keeps its centre.
  const QByteArray command = QStringLiteral(
                                 "[con_id=%1] fullscreen disable, floating enable, resize set %2 "
                                 "%3, move position %4 %5")
                                 .arg(id.toLongLong())
                                 .arg(frame.width)
                                 .arg(frame.height)
                                 .arg(frame.left)
                                 .arg(frame.top)
                                 .toUtf8();
  QString error;
  const std::optional<QByteArray> reply = Ask(kRunCommand, command, &error);
  if (!reply) {
    placed(error);
    return;
  }
  // sway gives one result for each command in the line. The first without success ends the loop,
  // so placed is called once.
  for (const auto& result : QJsonDocument::fromJson(*reply).array()) {
    if (!result.toObject().value(QStringLiteral("success")).toBool()) {
      placed(QStringLiteral("okno zostało zamknięte"));
      return;
    }
  }
  placed(QString());
}
