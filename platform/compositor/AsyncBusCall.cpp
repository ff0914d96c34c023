/*
 * The watcher serves as its own connection context and owns itself: deleteLater waits for the
 * event loop, so the reply can still be read from it while done runs.
 */
#include "AsyncBusCall.h"

#include <QDBusPendingCallWatcher>
#include <QObject>
#include <utility>

void CallAsync(QDBusConnection& bus, const QDBusMessage& call, int timeoutMilliseconds,
               std::function<void(const QDBusMessage& reply)> done) {
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, timeoutMilliseconds));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                     finished->deleteLater();
                     done(finished->reply());
                   });
}
