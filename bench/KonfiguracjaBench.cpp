// The configuration store on generated files of 1,000, 10,000 and 100,000 saved sets
// of five windows, against a floor: reading the same file's bytes and counting its
// lines. Before the timings, fresh processes load the largest of them and files of 100 MB
// or more, as a start of the program does, and report time and peak memory against the
// floor and the file's size.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Konfiguracja.h"
#include "PlikKonfiguracji.h"
#include "ReadAndCountLines.h"
#include "TStringList.h"

namespace {

constexpr int kSetCounts[] = {1000, 10000, 100000};
constexpr int kWindowsPerSet = 5;

std::string folder;

std::string SetsFile(std::int64_t sets) {
  return folder + "/zestawy-" + std::to_string(sets) + ".txt";
}

std::vector<TOkienko> Windows(int set, std::mt19937& random) {
  std::uniform_int_distribution<int> left(-8, 1700);
  std::uniform_int_distribution<int> top(-8, 900);
  std::uniform_int_distribution<int> width(200, 1936);
  std::uniform_int_distribution<int> height(150, 1056);
  std::vector<TOkienko> windows;
  for (int window = 0; window < kWindowsPerSet; ++window) {
    windows.push_back({"http://example.com/page/" + std::to_string(set * kWindowsPerSet + window),
                       std::to_string(left(random)), std::to_string(top(random)),
                       std::to_string(width(random)), std::to_string(height(random))});
  }
  return windows;
}

// Writes sets of five windows to the file until it holds the given number of sets or has
// the given size.
void Generate(const std::string& path, int sets, std::streamoff bytes) {
  std::mt19937 random(12345);
  std::ofstream file(path, std::ios::binary);
  for (int set = 0; set < sets && file.tellp() < bytes; ++set) {
    file << "Zestaw " << set << "\r\n" << kWindowsPerSet << "\r\n";
    for (const TOkienko& window : Windows(set, random)) {
      file << window.Adres << "\r\n"
           << window.X << "\r\n"
           << window.Y << "\r\n"
           << window.Szer << "\r\n"
           << window.Wys << "\r\n";
    }
  }
}

std::unique_ptr<TStringList> Loaded(std::int64_t sets) {
  auto list = std::make_unique<TStringList>();
  TPlikKonfiguracji(SetsFile(sets)).Wczytaj(*list);
  return list;
}

// As the start of the program loads: the file read and every set's name handed on.
void LoadAndListNames(const std::string& path) {
  TStringList list;
  TPlikKonfiguracji(path).Wczytaj(list);
  std::int64_t names = 0;
  Konfiguracja::PodajNazwy(list, [&names](const std::string& name) {
    benchmark::DoNotOptimize(name.data());
    ++names;
  });
  benchmark::DoNotOptimize(names);
}

void BM_Floor(benchmark::State& state) {
  const std::string path = SetsFile(state.range(0));
  for (auto _ : state) {
    ReadAndCountLines(path);
  }
}

void BM_LoadAndListNames(benchmark::State& state) {
  const std::string path = SetsFile(state.range(0));
  for (auto _ : state) {
    LoadAndListNames(path);
  }
}

void BM_FindLast(benchmark::State& state) {
  const std::unique_ptr<TStringList> list = Loaded(state.range(0));
  const std::string last = "Zestaw " + std::to_string(state.range(0) - 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(Konfiguracja::ZnajdzZestaw(*list, last));
  }
}

// The first set each time, which the save then moves to the end.
void BM_SaveReplacingFirst(benchmark::State& state) {
  const std::unique_ptr<TStringList> list = Loaded(state.range(0));
  std::mt19937 random(54321);
  const std::vector<TOkienko> windows = Windows(0, random);
  for (auto _ : state) {
    Konfiguracja::ZapiszZestaw(*list, list->Strings(0), windows);
  }
}

void BM_Write(benchmark::State& state) {
  const std::unique_ptr<TStringList> list = Loaded(state.range(0));
  const std::string path = folder + "/zapis.txt";
  for (auto _ : state) {
    TPlikKonfiguracji(path).Zapisz(*list);
  }
}

void SetsArguments(benchmark::internal::Benchmark* benchmark) {
  for (const int sets : kSetCounts) {
    benchmark->Arg(sets);
  }
  benchmark->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Floor)->Apply(SetsArguments);
BENCHMARK(BM_LoadAndListNames)->Apply(SetsArguments);
BENCHMARK(BM_FindLast)->Apply(SetsArguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveReplacingFirst)->Apply(SetsArguments);
BENCHMARK(BM_Write)->Apply(SetsArguments);

// A value in kB from /proc/self/status, such as VmRSS or VmHWM.
long StatusKilobytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) {
      return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
  }
  return -1;
}

// What one step did in a fresh process: its time, and its peak resident memory above
// what the process held before it (writing 5 to clear_refs resets the peak).
struct Measured {
  double seconds = 0;
  long peakKilobytes = 0;
};

// Runs the step in a child process, as a start of the program would, and gives back what
// it measured; the step's own result goes to the child's output.
Measured InFreshProcess(const std::function<void()>& step) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    std::perror("pipe");
    std::exit(1);
  }
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    // Memory the parent freed but kept would be reused unseen.
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusKilobytes("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    step();
    Measured measured;
    measured.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    measured.peakKilobytes = StatusKilobytes("VmHWM") - before;
    (void)!write(pipeEnds[1], &measured, sizeof measured);
    std::_Exit(0);
  }
  close(pipeEnds[1]);
  Measured measured;
  if (read(pipeEnds[0], &measured, sizeof measured) != sizeof measured) {
    std::fprintf(stderr, "The measuring child failed.\n");
    std::exit(1);
  }
  close(pipeEnds[0]);
  waitpid(child, nullptr, 0);
  return measured;
}

// The best of a few fresh runs: the least disturbed by the rest of the machine.
Measured BestOf(int runs, const std::function<void()>& step) {
  Measured best = InFreshProcess(step);
  for (int run = 1; run < runs; ++run) {
    const Measured measured = InFreshProcess(step);
    best.seconds = std::min(best.seconds, measured.seconds);
    best.peakKilobytes = std::min(best.peakKilobytes, measured.peakKilobytes);
  }
  return best;
}

// For each file, a fresh process loads it as the start does, beside one that only reads
// it and counts its lines: time and peak memory against the file's size.
void ReportFreshLoads(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    ReadAndCountLines(path);  // Into the page cache, as a file read at every start is.
    const Measured floor = BestOf(3, [&path] { ReadAndCountLines(path); });
    const Measured load = BestOf(3, [&path] { LoadAndListNames(path); });
    std::printf(
        "Fresh load of %.0f MB: %.3f s (floor %.3f s, %.2f x), peak memory %.0f MB (%.2f x the "
        "file; floor %.2f x).\n",
        megabytes, load.seconds, floor.seconds, load.seconds / floor.seconds,
        static_cast<double>(load.peakKilobytes) / 1024,
        static_cast<double>(load.peakKilobytes) / 1024 / megabytes,
        static_cast<double>(floor.peakKilobytes) / 1024 / megabytes);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string pattern = (std::filesystem::temp_directory_path() / "kafran-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  folder = pattern;
  for (const int sets : kSetCounts) {
    Generate(SetsFile(sets), sets, std::numeric_limits<std::streamoff>::max());
  }
  // Large files, in MB, from KAFRAN_BENCH_LARGE_MB (say "100,1024"; 100 by default).
  std::vector<std::string> paths = {SetsFile(kSetCounts[std::size(kSetCounts) - 1])};
  const char* large = std::getenv("KAFRAN_BENCH_LARGE_MB");
  std::istringstream sizes(large != nullptr ? large : "100");
  for (std::string size; std::getline(sizes, size, ',');) {
    paths.push_back(folder + "/duzy-" + size + ".txt");
    Generate(paths.back(), std::numeric_limits<int>::max(),
             static_cast<std::streamoff>(std::stoll(size) << 20));
  }
  ReportFreshLoads(paths);

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(folder);
  return 0;
}
