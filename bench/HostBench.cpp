// The cost of kafran-host's calls with the extension's part taken by the benchmark itself,
// answering at once over the host's pipes: what the host adds to the browser's own time.
// Beside it, a call the host answers alone, which is one bus round trip.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>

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

// A frame write: one command to the extension and its answer, every time.
void ThroughTheExtension(benchmark::State& state) {
  int left = 0;
  for (auto _ : state) {
    QDBusPendingCall call = Call(kProperties, QStringLiteral("Set"),
                                 {QLatin1String(kBrowserInterface), QStringLiteral("Left"),
                                  QVariant::fromValue(QDBusVariant(++left % 100))});
    const QJsonObject command = extension->NextCommand();
    extension->Answer(command, WindowReport(1, left % 100, 0, 800, 600));
    call.waitForFinished();
  }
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
  // The first write asks for the frame first; afterwards every write is one command.
  QDBusPendingCall first = Call(kProperties, QStringLiteral("Set"),
                                {QLatin1String(kBrowserInterface), QStringLiteral("Left"),
                                 QVariant::fromValue(QDBusVariant(0))});
  shared.Answer(shared.NextCommand(), WindowReport(1, 0, 0, 800, 600));
  shared.Answer(shared.NextCommand(), WindowReport(1, 0, 0, 800, 600));
  first.waitForFinished();
  benchmark::RegisterBenchmark("HostAlone", HostAlone)
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("ThroughTheExtension", ThroughTheExtension)
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
