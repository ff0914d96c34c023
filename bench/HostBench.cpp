// The cost of kafran-host's calls with the extension's part taken by the benchmark itself,
// answering at once over the host's pipes: what the host adds to the browser's own time.
// Beside it, a call the host answers alone, which is one bus round trip.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QEventLoop>
#include <QJsonObject>
#include <utility>

#include "BusProtocol.h"
#include "BusTestSupport.h"
#include "PrivateBus.h"
#include "ScriptedExtension.h"

namespace {

ScriptedExtension* extension = nullptr;

QDBusPendingCall Call(const QString& interface, const QString& member,
                      const QVariantList& arguments) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      extension->WindowName(1), QLatin1String(kBrowserObjectPath), interface, member);
  call.setArguments(arguments);
  return QDBusConnection::sessionBus().asyncCall(call);
}

const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

void HostAlone(benchmark::State& state) {
  for (auto _ : state) {
    QDBusPendingCall call = Call(kProperties, QStringLiteral("Get"),
                                 {QLatin1String(kBrowserInterface), QStringLiteral("HWND")});
    call.waitForFinished();
  }
}

// Waits for the call, playing the extension meanwhile: every command is answered at once
// (a frame as asked for), and the frame writes (moves of the window) are counted.
void Finish(QDBusPendingCall& call, int* moves) {
  // The watcher's signal wakes the loop for the answer, as the host's output does for a
  // command.
  const QDBusPendingCallWatcher watcher(call);
  while (!call.isFinished()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QJsonObject command;
    if (!extension->TakeCommand(&command, 0)) {
      continue;
    }
    const QJsonObject bounds = command.value(QStringLiteral("bounds")).toObject();
    if (command.value(QStringLiteral("command")).toString() == QLatin1String("setBounds")) {
      ++*moves;
    }
    extension->Answer(command, WindowReport(1, bounds.value(QStringLiteral("left")).toInt(),
                                            bounds.value(QStringLiteral("top")).toInt(),
                                            bounds.value(QStringLiteral("width")).toInt(800),
                                            bounds.value(QStringLiteral("height")).toInt(600)));
  }
}

// Kafran's arrange of one window: Left, Top, Width and Height written one after another,
// each waited for, to a new rectangle every round; moves counts the frame writes the
// browser gets per arrange.
void FourWrites(benchmark::State& state) {
  int round = 0;
  int moves = 0;
  for (auto _ : state) {
    ++round;
    const std::pair<const char*, int> edges[] = {
        {"Left", round % 50}, {"Top", round % 40}, {"Width", 600 + round % 70}, {"Height", 500}};
    for (const auto& [edge, value] : edges) {
      QDBusPendingCall call = Call(kProperties, QStringLiteral("Set"),
                                   {QLatin1String(kBrowserInterface), QLatin1String(edge),
                                    QVariant::fromValue(QDBusVariant(value))});
      Finish(call, &moves);
    }
  }
  state.counters["moves"] =
      benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kAvgIterations);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  PrivateBus bus;
  ScriptedExtension shared;
  extension = &shared;
  shared.SendWindows(
      {WindowReport(1, 0, 0, 800, 600, {TabReport(10, 1, QStringLiteral("about:blank"), true)})});
  if (!WaitUntil([] {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(
            extension->WindowName(1));
      })) {
    return 1;
  }
  benchmark::RegisterBenchmark("HostAlone", HostAlone)
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("FourWrites", FourWrites)
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
