// The cost of a refresh and of an arrange over real (headless) Chromium windows behind
// the bridge, per window, beside the two round trips each call is made of, measured in
// the same run: one bus call the bridge answers by itself, and one DevTools command
// (Browser.getVersion) to a Chromium of the benchmark's own over the same kind of pipe.
// With KAFRAN_BENCH_ON_DISPLAY set, the bridge's windows show on the display (run it
// under tools/with-desktop, with KAFRAN_WINDOW_MANAGER=openbox for a window manager).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <string>
#include <vector>

#include "BridgeProcess.h"
#include "ChromiumProcess.h"
#include "CoShellWindows.h"
#include "PageServer.h"
#include "PrivateBus.h"
#include "Przegladarki.h"

namespace {

// The bus and the bridge's windows, shared by every benchmark of the run; the number of
// windows only grows, and each benchmark asks for as many as it needs.
struct Desktop {
  PrivateBus bus;
  BridgeProcess bridge{{}, {}, !qEnvironmentVariableIsSet("KAFRAN_BENCH_ON_DISPLAY")};
  InterfacePtr<IShellWindows> windows = CoShellWindows::Create();
  PageServer pages;

  void OpenWindows(int count) {
    for (int open = windows->Count(); open < count; ++open) {
      bridge.OpenWindow(QStringLiteral("about:blank"));
    }
    while (windows->Count() < count) {
      QThread::msleep(20);
    }
  }

  // A small page of its own for each row, served on the loopback interface, so that an
  // arrange loads real pages and reaches out to no network.
  std::string Page(int row) {
    return pages.Page(QStringLiteral("strona%1").arg(row)).toStdString();
  }
};

Desktop* desktop = nullptr;

void SetPerWindow(benchmark::State& state, int windows) {
  state.counters["per_window"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * windows,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The bridge reads its frame from Chromium at most once in this long for all four
// properties; a person's clicks come further apart, so every refresh waits it out.
void WaitOutBoundsSnapshot() {
  QThread::msleep(220);
}

void WaitForBlankPages() {
  QThread::msleep(500);
}

// One property the bridge answers without Chromium: the bare bus round trip.
void BusRoundTrip(benchmark::State& state) {
  desktop->OpenWindows(1);
  const auto window = Przegladarki::WezOkno(*desktop->windows, 0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(window->HWND());
  }
}

// Browser.getVersion to a Chromium of the benchmark's own, over the pipe the bridge
// uses, waited for on an event loop as the bridge waits.
void DevToolsRoundTrip(benchmark::State& state) {
  QTemporaryDir profile;
  QStringList arguments = {QStringLiteral("--remote-debugging-pipe"),
                           QStringLiteral("--headless=new"),
                           QStringLiteral("--user-data-dir=") + profile.path(),
                           QStringLiteral("--no-first-run"),
                           QStringLiteral("--disable-background-networking"),
                           QStringLiteral("--disable-gpu"),
                           QStringLiteral("about:blank")};
  if (::geteuid() == 0) {
    arguments.append(QStringLiteral("--no-sandbox"));
  }
  ChromiumProcess chromium(QStringLiteral("chromium"), arguments, profile.path());
  QString error;
  if (!chromium.Start(&error)) {
    state.SkipWithError(qPrintable(error));
    return;
  }
  const auto getVersion = [&chromium] {
    QEventLoop loop;
    QString failure;
    chromium.Pipe()->Send(QStringLiteral("Browser.getVersion"), QJsonObject(), QString(),
                          [&](const QJsonObject&, const QString& replyError) {
                            failure = replyError;
                            loop.quit();
                          });
    loop.exec();
    return failure;
  };
  // The first answer waits for Chromium to start.
  if (const QString failure = getVersion(); !failure.isEmpty()) {
    state.SkipWithError(qPrintable(failure));
    return;
  }
  for (auto _ : state) {
    getVersion();
  }
}

void Refresh(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  desktop->OpenWindows(count);
  for (auto _ : state) {
    state.PauseTiming();
    WaitOutBoundsSnapshot();
    state.ResumeTiming();
    int rows = 0;
    Przegladarki::OdswiezListe(*desktop->windows, [&rows](const TOkienko&) { ++rows; });
    if (rows != count) {
      state.SkipWithError("the refresh did not list every window");
      break;
    }
  }
  SetPerWindow(state, count);
}

void Arrange(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  desktop->OpenWindows(count);
  std::vector<TOkienko> rows;
  rows.reserve(count);
  for (int i = 0; i < count; ++i) {
    rows.push_back({desktop->Page(i), std::to_string(10 * i), std::to_string(5 * i), "640", "480"});
  }
  for (auto _ : state) {
    state.PauseTiming();
    const int open = desktop->windows->Count();
    for (int i = 0; i < open; ++i) {
      Przegladarki::WezOkno(*desktop->windows, i)->Navigate2(u"about:blank");
    }
    // Navigate2 returns once Chromium has taken the address; the windows are blank and
    // idle, as new ones are, once the pages have gone.
    WaitForBlankPages();
    state.ResumeTiming();
    Przegladarki::UstawOkienka(*desktop->windows, rows);
  }
  SetPerWindow(state, count);
}

// Kafran's arrange of one window: Left, Top, Width and Height written one after another,
// each waited for, to a new rectangle every round, as Kafran writes a saved set.
void FourWrites(benchmark::State& state) {
  desktop->OpenWindows(1);
  const auto window = Przegladarki::WezOkno(*desktop->windows, 0);
  int round = 0;
  for (auto _ : state) {
    ++round;
    window->SetLeft(20 + round % 50);
    window->SetTop(30 + round % 40);
    window->SetWidth(600 + round % 70);
    window->SetHeight(450 + round % 30);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  Desktop shared;
  desktop = &shared;
  benchmark::RegisterBenchmark("BusRoundTrip", BusRoundTrip)
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("DevToolsRoundTrip", DevToolsRoundTrip)
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("FourWrites", FourWrites)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(30);
  // Refresh and arrange at each size before the next size, since windows only get added.
  for (const int count : {5, 10, 20}) {
    benchmark::RegisterBenchmark("Refresh", Refresh)
        ->Arg(count)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(20);
    benchmark::RegisterBenchmark("Arrange", Arrange)
        ->Arg(count)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(10);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
