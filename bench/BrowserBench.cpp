// The cost of a refresh and of an arrange over real stand-in browsers on a private bus,
// per window, beside the bare round trip of one bus call measured in the same run.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CoShellWindows.h"
#include "PrivateBus.h"
#include "Przegladarki.h"
#include "StandInBrowser.h"

namespace {

// The bus and the browsers on it, shared by every benchmark of the run; the number of
// browsers only grows, and each benchmark asks for as many as it needs.
struct Desktop {
  PrivateBus bus;
  std::vector<std::unique_ptr<StandInBrowser>> browsers;
  InterfacePtr<IShellWindows> windows;

  void OpenBrowsers(int count) {
    while (static_cast<int>(browsers.size()) < count) {
      browsers.push_back(std::make_unique<StandInBrowser>());
    }
    if (windows == nullptr) {
      windows = CoShellWindows::Create();
    }
    while (windows->Count() < count) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
};

Desktop* desktop = nullptr;

void SetPerWindow(benchmark::State& state, int windows) {
  state.counters["per_window"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * windows,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One property read from one browser: the bare round trip every call costs. Each read
// takes a fresh proxy, as each step of an action does. The handle is read alone, with
// one Get; the address and the frame come together with one GetAll.
void RoundTrip(benchmark::State& state) {
  desktop->OpenBrowsers(1);
  desktop->windows->Count();
  for (auto _ : state) {
    benchmark::DoNotOptimize(Przegladarki::WezOkno(*desktop->windows, 0)->HWND());
  }
}

void Refresh(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  desktop->OpenBrowsers(count);
  for (auto _ : state) {
    int rows = 0;
    Przegladarki::OdswiezListe(*desktop->windows, [&rows](const TOkienko&) { ++rows; });
    if (rows != count) {
      state.SkipWithError("the refresh did not list every browser");
      break;
    }
  }
  SetPerWindow(state, count);
}

void Arrange(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  desktop->OpenBrowsers(count);
  // Two layouts in turn, so that every arrange really moves and resizes the windows.
  std::vector<TOkienko> layouts[2];
  for (int i = 0; i < count; ++i) {
    layouts[0].push_back({"http://example.com/" + std::to_string(i), std::to_string(10 * (i % 40)),
                          std::to_string(5 * (i % 60)), "640", "480"});
    layouts[1].push_back({"http://example.org/" + std::to_string(i), std::to_string(7 * (i % 50)),
                          std::to_string(9 * (i % 30)), "500", "400"});
  }
  int iteration = 0;
  for (auto _ : state) {
    const std::vector<TOkienko>& rows = layouts[iteration++ % 2];
    state.PauseTiming();
    const int open = desktop->windows->Count();
    for (int i = 0; i < open; ++i) {
      Przegladarki::WezOkno(*desktop->windows, i)->Navigate2(u"about:blank");
    }
    state.ResumeTiming();
    Przegladarki::UstawOkienka(*desktop->windows, rows);
  }
  SetPerWindow(state, count);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  Desktop shared;
  desktop = &shared;
  // Refresh and arrange at each size before the next size, since browsers only get added;
  // the round trip beside each size, as the bus daemon's load grows with its peers.
  for (const int count : {10, 50, 200}) {
    benchmark::RegisterBenchmark("RoundTrip", RoundTrip)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("Refresh", Refresh)
        ->Arg(count)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("Arrange", Arrange)
        ->Arg(count)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
