// How long a browser's windows take to join the bus through kafran-host, and how long a
// call on the first window waits meanwhile. The benchmark takes the extension's part: it
// reports n windows in one listing, as a browser that starts with them does, then calls
// the first window again and again (a read the host answers alone) until all n are on
// the bus. Reported per n: the time from the listing until all are on the bus
// (all_joined_s), and the longest and the median wait of the calls made meanwhile
// (longest_call_ms, median_call_ms; calls counts them). Beside it, one window created with
// tens of thousands of tabs, each reported active.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <chrono>
#include <vector>

#include "BusProtocol.h"
#include "BusTestSupport.h"
#include "PrivateBus.h"
#include "ScriptedExtension.h"

namespace {

// The host's windows that own their browser name now.
qsizetype WindowsOnBus(const ScriptedExtension& extension) {
  const QString prefix = QStringLiteral("%1chromium.host%2")
                             .arg(QLatin1String(kBrowserNamePrefix))
                             .arg(extension.Pid());
  const QStringList names = QDBusConnection::sessionBus().interface()->registeredServiceNames();
  return std::count_if(names.cbegin(), names.cend(),
                       [&](const QString& name) { return name.startsWith(prefix); });
}

// A read the host answers without the browser: its wait is the host's alone.
QDBusMessage ReadHandle(const QString& window) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      window, QLatin1String(kBrowserObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
      QStringLiteral("Get"));
  call.setArguments({QLatin1String(kBrowserInterface), QStringLiteral("HWND")});
  QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call, 600000);
  pending.waitForFinished();
  return pending.reply();
}

void WindowsJoin(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    ScriptedExtension extension;
    QJsonArray windows;
    for (int id = 1; id <= count; ++id) {
      windows.append(WindowReport(
          id, 0, 0, 800, 600, {TabReport(100000 + id, id, QStringLiteral("about:blank"), true)}));
    }
    QElapsedTimer sinceListing;
    sinceListing.start();
    extension.SendWindows(windows);
    if (!WaitUntil([&] { return WindowsOnBus(extension) > 0; }, std::chrono::minutes(20))) {
      state.SkipWithError("no window joined");
      return;
    }
    const QString first = extension.WindowName(1);
    std::vector<double> waits;
    qsizetype joined = 0;
    while (joined < count) {
      QElapsedTimer wait;
      wait.start();
      const QDBusMessage reply = ReadHandle(first);
      waits.push_back(static_cast<double>(wait.nsecsElapsed()) / 1e6);
      if (reply.type() != QDBusMessage::ReplyMessage) {
        state.SkipWithError(reply.errorMessage().toStdString().c_str());
        return;
      }
      joined = WindowsOnBus(extension);
    }
    const double allJoined = static_cast<double>(sinceListing.nsecsElapsed()) / 1e9;
    std::sort(waits.begin(), waits.end());
    state.SetIterationTime(allJoined);
    state.counters["all_joined_s"] = allJoined;
    state.counters["longest_call_ms"] = waits.back();
    state.counters["median_call_ms"] = waits[waits.size() / 2];
    state.counters["calls"] = static_cast<double>(waits.size());
  }
}

// One window created with n tabs, every one of them reported active (as a browser may
// report a window it restores): the time from the event until the window answers on the
// bus with the last tab's address (answered_s).
void ManyActiveTabs(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    ScriptedExtension extension;
    extension.SendWindows({});
    QJsonArray tabs;
    for (int id = 1; id <= count; ++id) {
      tabs.append(TabReport(id, 1, QStringLiteral("https://a.example/%1").arg(id), true));
    }
    const QJsonObject created{{QStringLiteral("event"), QStringLiteral("windowCreated")},
                              {QStringLiteral("window"), WindowReport(1, 0, 0, 800, 600, tabs)}};
    QElapsedTimer sinceEvent;
    sinceEvent.start();
    extension.Send(created);
    const QString last = QStringLiteral("https://a.example/%1").arg(count);
    const bool answered = WaitUntil(
        [&] {
          const QString window = extension.WindowName(1);
          QDBusMessage call = QDBusMessage::createMethodCall(
              window, QLatin1String(kBrowserObjectPath),
              QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
          call.setArguments({QLatin1String(kBrowserInterface), QStringLiteral("LocationURL")});
          const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
          return reply.arguments().value(0).value<QDBusVariant>().variant().toString() == last;
        },
        std::chrono::minutes(20));
    if (!answered) {
      state.SkipWithError("the window never showed its last tab");
      return;
    }
    const double seconds = static_cast<double>(sinceEvent.nsecsElapsed()) / 1e9;
    state.SetIterationTime(seconds);
    state.counters["answered_s"] = seconds;
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  PrivateBus bus;
  benchmark::RegisterBenchmark("WindowsJoin", WindowsJoin)
      ->Arg(100)
      ->Arg(1000)
      ->Arg(4000)
      ->Arg(10000)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark("ManyActiveTabs", ManyActiveTabs)
      ->Arg(50000)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kSecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
