/*
 * Lists the browser windows by asking the bus daemon for all names and then for the owner of each
 * name under the browser prefix. The owners' unique names, sorted and without repeats, become the
 * snapshot. Count replaces the snapshot on every call, while Item only reads it, so an index keeps
 * its meaning until the next Count.
 */
#include "BusShellWindows.h"

#include <QDBusMessage>
#include <QStringList>
#include <algorithm>
#include <cstddef>

#include "BusConnection.h"
#include "BusProtocol.h"
#include "BusWebBrowser.h"
#include "Exceptions.h"
#include "JoinOrder.h"

namespace {

const QString kDaemonName = QStringLiteral("org.freedesktop.DBus");
const QString kDaemonPath = QStringLiteral("/org/freedesktop/DBus");
const QString kDaemonInterface = QStringLiteral("org.freedesktop.DBus");
// GetNameOwner's answer for a name whose owner left after ListNames.
const QString kNameHasNoOwner = QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner");
const std::string kListFailure = "Nie można pobrać listy okien przeglądarki z magistrali sesji";

QDBusMessage DaemonCall(const QString& method) {
  return QDBusMessage::createMethodCall(kDaemonName, kDaemonPath, kDaemonInterface, method);
}

}  // namespace

BusShellWindows::BusShellWindows(std::shared_ptr<BusConnection> connection)
    : connection_(std::move(connection)) {}

int BusShellWindows::Count() {
  TakeSnapshot();
  return static_cast<int>(snapshot_->size());
}

InterfacePtr<IDispatch> BusShellWindows::Item(int index) {
  // An empty snapshot still counts as one: after Count has given 0, Item(0) returns null without
  // asking the bus again.
  if (!snapshot_) {
    TakeSnapshot();
  }
  if (index < 0 || static_cast<std::size_t>(index) >= snapshot_->size()) {
    return nullptr;
  }
  return std::make_shared<BusWebBrowser>(connection_, (*snapshot_)[static_cast<std::size_t>(index)],
                                         index);
}

// One ListNames, then one GetNameOwner per browser name, all sent before any is awaited.
void BusShellWindows::TakeSnapshot() {
  const QDBusMessage listReply =
      connection_->Call(DaemonCall(QStringLiteral("ListNames")), kListFailure);
  // Checked before constFirst is used, which needs a reply with at least one argument.
  if (listReply.signature() != QStringLiteral("as")) {
    throw ERangeError("Magistrala sesji podała listę nazw niewłaściwego typu: " +
                      listReply.signature().toStdString() + ".");
  }
  QList<QDBusMessage> ownerCalls;
  for (const QString& name : listReply.arguments().constFirst().toStringList()) {
    if (name.startsWith(QLatin1String(kBrowserNamePrefix))) {
      QDBusMessage call = DaemonCall(QStringLiteral("GetNameOwner"));
      call << name;
      ownerCalls.append(call);
    }
  }
  std::vector<std::string> owners;
  // With no browser names there are no calls and no replies, and the snapshot becomes an empty
  // list.
  for (const QDBusMessage& reply : connection_->CallAll(ownerCalls)) {
    if (reply.type() != QDBusMessage::ReplyMessage) {
      // A browser that closed since the list was taken is simply not in the snapshot.
      if (reply.errorName() == kNameHasNoOwner) {
        continue;
      }
      BusConnection::RaiseCallError(reply, kListFailure);
    }
    if (reply.signature() != QStringLiteral("s")) {
      throw ERangeError("Magistrala sesji podała właściciela nazwy niewłaściwego typu: " +
                        reply.signature().toStdString() + ".");
    }
    owners.push_back(reply.arguments().constFirst().toString().toStdString());
  }
  // A peer owning several browser names is still one window.
  std::sort(owners.begin(), owners.end(), [](const std::string& left, const std::string& right) {
    return JoinedBefore(left, right);
  });
  // std::unique drops only neighbouring repeats, so the sort has to come first: owners :1.9, :1.4,
  // :1.9 are sorted to :1.4, :1.9, :1.9 and end as :1.4, :1.9.
  owners.erase(std::unique(owners.begin(), owners.end()), owners.end());
  // Assigned last, so that an error raised above leaves the previous snapshot as it was.
  snapshot_ = std::move(owners);
}
