// Start-up to the window shown, with a configuration file of 100,000 saved sets against
// none: creating the main window (which loads the file and fills the chooser), showing it
// and letting the toolkit lay it out and paint it once, on Qt's offscreen platform.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Glowny.h"
#include "Konfiguracja.h"
#include "TApplication.h"

namespace {

void WriteSets(int sets) {
  std::ofstream file(Konfiguracja::NazwaPliku(), std::ios::binary);
  for (int set = 0; set < sets; ++set) {
    file << "Zestaw " << set << "\r\n1\r\nhttp://example.com/" << set
         << "\r\n0\r\n0\r\n800\r\n600\r\n";
  }
}

void BM_Start(benchmark::State& state) {
  WriteSets(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Application->CreateForm(&fGlowny);
    fGlowny->Show();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(fGlowny->cbWczytane->Items().Count());
    state.PauseTiming();
    delete fGlowny;
    fGlowny = nullptr;
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  std::filesystem::remove(Konfiguracja::NazwaPliku());
}
BENCHMARK(BM_Start)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Application->Initialize();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
