// Start-up to the window shown, with a configuration file of 100,000 saved sets against
// none: creating the main window (which loads the file and fills the chooser), showing it
// and letting the toolkit lay it out and paint it once, on Qt's offscreen platform.
//
// Warm, as the benchmark library repeats it in one process; and cold, each start in a
// fresh process as every real start is, beside the floor: a fresh process reading the
// same file and counting its lines.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QComboBox>
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Glowny.h"
#include "Konfiguracja.h"
#include "ReadAndCountLines.h"
#include "TApplication.h"
#include "qt/ControlWidget.h"

namespace {

constexpr int kManySets = 100000;

// Sets of five windows each: 100,000 of them make a file of about 25 MB and 2.7 million
// lines.
void WriteSets(int sets) {
  std::ofstream file(Konfiguracja::NazwaPliku(), std::ios::binary);
  for (int set = 0; set < sets; ++set) {
    file << "Zestaw " << set << "\r\n5\r\n";
    for (int window = 0; window < 5; ++window) {
      file << "http://example.com/page/" << set * 5 + window << "\r\n"
           << window * 300 - 8 << "\r\n"
           << window * 20 << "\r\n1024\r\n768\r\n";
    }
  }
}

// Creates the main window, shows it and lets it paint once; then takes it down again.
void StartAndShow() {
  Application->CreateForm(&fGlowny);
  fGlowny->Show();
  QCoreApplication::processEvents();
  benchmark::DoNotOptimize(fGlowny->cbWczytane->Items().Count());
}

void CloseMainWindow() {
  delete fGlowny;
  fGlowny = nullptr;
  QCoreApplication::processEvents();
}

// Times starts with the file that write makes.
void TimeStarts(benchmark::State& state, const std::function<void()>& write) {
  write();
  for (auto _ : state) {
    StartAndShow();
    state.PauseTiming();
    CloseMainWindow();
    state.ResumeTiming();
  }
  std::filesystem::remove(Konfiguracja::NazwaPliku());
}

void BM_Start(benchmark::State& state) {
  TimeStarts(state, [&state] { WriteSets(static_cast<int>(state.range(0))); });
}
BENCHMARK(BM_Start)->Arg(0)->Arg(kManySets)->Unit(benchmark::kMillisecond);

// A set whose name is 10 MB long, then one whose address is.
void WriteLongValues() {
  const std::string tenMegabytes(10 << 20, 'x');
  std::ofstream file(Konfiguracja::NazwaPliku(), std::ios::binary);
  file << "Krótki\r\n0\r\n"
       << tenMegabytes << "\r\n0\r\nDługi adres\r\n1\r\nhttp://example.com/" << tenMegabytes
       << "\r\n0\r\n0\r\n800\r\n600\r\n";
}

void BM_StartWithLongValues(benchmark::State& state) {
  TimeStarts(state, WriteLongValues);
}
BENCHMARK(BM_StartWithLongValues)->Unit(benchmark::kMillisecond);

// Choosing in "Przywróć ustawienia" the set of the 10 MB name (1) or address (2), and the
// short one in between so that each choice shows its set afresh.
void BM_ChooseLongValue(benchmark::State& state) {
  WriteLongValues();
  StartAndShow();
  for (auto _ : state) {
    for (const int item : {static_cast<int>(state.range(0)), 0}) {
      fGlowny->cbWczytane->SetItemIndex(item);
      fGlowny->cbWczytaneClick();
      QCoreApplication::processEvents();
    }
  }
  CloseMainWindow();
  std::filesystem::remove(Konfiguracja::NazwaPliku());
}
BENCHMARK(BM_ChooseLongValue)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Opening the chooser of "Przywróć ustawienia", which lists the 10 MB name, and closing it.
void BM_OpenChooserWithLongName(benchmark::State& state) {
  WriteLongValues();
  StartAndShow();
  auto* chooser = fGlowny->cbWczytane->Widget().As<QComboBox>();
  for (auto _ : state) {
    chooser->showPopup();
    QCoreApplication::processEvents();
    chooser->hidePopup();
    QCoreApplication::processEvents();
  }
  CloseMainWindow();
  std::filesystem::remove(Konfiguracja::NazwaPliku());
}
BENCHMARK(BM_OpenChooserWithLongName)->Unit(benchmark::kMillisecond);

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What a fresh process printed: the seconds its step took, and its peak resident memory.
struct Fresh {
  double seconds;
  long peakKilobytes;
};

// The peak resident memory of this process so far, from /proc/self/status.
long PeakKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) {
      return std::strtol(line.c_str() + 6, nullptr, 10);
    }
  }
  return -1;
}

// Runs this program afresh with the argument and gives back what it printed.
Fresh InFreshProcess(const char* self, const char* argument) {
  int output[2];
  if (pipe(output) != 0) {
    std::perror("pipe");
    std::exit(1);
  }
  const pid_t child = fork();
  if (child == 0) {
    dup2(output[1], STDOUT_FILENO);
    char* argv[] = {const_cast<char*>(self), const_cast<char*>(argument), nullptr};
    execv(self, argv);
    std::_Exit(127);
  }
  close(output[1]);
  char text[64] = {};
  const ssize_t got = read(output[0], text, sizeof text - 1);
  close(output[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (got <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "A fresh start failed.\n");
    std::exit(1);
  }
  char* end = nullptr;
  const double seconds = std::strtod(text, &end);
  return {seconds, std::strtol(end, nullptr, 10)};
}

// The best of a few fresh runs: the least disturbed by the rest of the machine.
Fresh BestOf(int runs, const char* self, const char* argument) {
  Fresh best = InFreshProcess(self, argument);
  for (int run = 1; run < runs; ++run) {
    const Fresh fresh = InFreshProcess(self, argument);
    best.seconds = std::min(best.seconds, fresh.seconds);
    best.peakKilobytes = std::min(best.peakKilobytes, fresh.peakKilobytes);
  }
  return best;
}

// For each number of sets (KAFRAN_BENCH_START_SETS, say "100000,4000000"; 100,000 by
// default): the time to the window shown and the peak memory, against a start without
// sets and against the floor.
void ReportColdStarts(const char* self) {
  const std::string path = Konfiguracja::NazwaPliku();
  const Fresh none = BestOf(5, self, "--fresh-start");
  const char* counts = std::getenv("KAFRAN_BENCH_START_SETS");
  std::istringstream list(counts != nullptr ? counts : std::to_string(kManySets));
  for (std::string count; std::getline(list, count, ',');) {
    const int sets = std::stoi(count);
    WriteSets(sets);
    ReadAndCountLines(path);  // Into the page cache, as a file read at every start is.
    const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    const Fresh floor = BestOf(5, self, "--fresh-floor");
    const Fresh many = BestOf(5, self, "--fresh-start");
    std::filesystem::remove(path);
    const double added = many.seconds - none.seconds;
    const double addedMegabytes =
        static_cast<double>(many.peakKilobytes - none.peakKilobytes) / 1024;
    std::printf(
        "Cold start to the window shown, %d sets (%.0f MB): %.3f s, against %.3f s with none; "
        "the sets add %.3f s, %.2f x the floor of %.3f s (a fresh process reading the file and "
        "counting its lines), and %.0f MB of peak memory, %.2f x the file.\n",
        sets, megabytes, many.seconds, none.seconds, added, added / floor.seconds, floor.seconds,
        addedMegabytes, addedMegabytes / megabytes);
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (argc == 2 && std::strcmp(argv[1], "--fresh-floor") == 0) {
    const auto start = std::chrono::steady_clock::now();
    ReadAndCountLines(Konfiguracja::NazwaPliku());
    std::printf("%.6f %ld\n", SecondsSince(start), PeakKilobytes());
    return 0;
  }
  Application->Initialize();
  if (argc == 2 && std::strcmp(argv[1], "--fresh-start") == 0) {
    const auto start = std::chrono::steady_clock::now();
    StartAndShow();
    std::printf("%.6f %ld\n", SecondsSince(start), PeakKilobytes());
    std::fflush(stdout);
    std::_Exit(0);
  }
  ReportColdStarts(argv[0]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
