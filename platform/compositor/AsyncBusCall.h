#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <functional>

// Sends a bus call without waiting for it, and hands the reply (or the bus's error, after
// timeoutMilliseconds at the most) to done once it comes, on the connection's thread.
void CallAsync(QDBusConnection& bus, const QDBusMessage& call, int timeoutMilliseconds,
               std::function<void(const QDBusMessage& reply)> done);
