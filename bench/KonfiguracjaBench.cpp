// The configuration store on generated files of 1,000, 10,000 and 100,000 saved sets
// of five windows, against a floor: reading the same file's bytes and counting its
// lines. Before the timings, a child process loads the largest file once and reports
// its peak memory against the file's size.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Konfiguracja.h"
#include "PlikKonfiguracji.h"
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

void Generate(int sets) {
  std::mt19937 random(12345);
  std::ofstream file(SetsFile(sets), std::ios::binary);
  for (int set = 0; set < sets; ++set) {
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

void BM_Floor(benchmark::State& state) {
  const std::string path = SetsFile(state.range(0));
  for (auto _ : state) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    fstat(descriptor, &status);
    const auto size = static_cast<std::size_t>(status.st_size);
    auto bytes = std::make_unique_for_overwrite<char[]>(size);
    std::size_t got = 0;
    while (got < size) {
      const ssize_t now = read(descriptor, bytes.get() + got, size - got);
      if (now <= 0) {
        break;
      }
      got += static_cast<std::size_t>(now);
    }
    close(descriptor);
    benchmark::DoNotOptimize(std::count(bytes.get(), bytes.get() + got, '\n'));
  }
}

void BM_LoadAndListNames(benchmark::State& state) {
  const std::string path = SetsFile(state.range(0));
  for (auto _ : state) {
    TStringList list;
    TPlikKonfiguracji(path).Wczytaj(list);
    std::int64_t names = 0;
    Konfiguracja::PodajNazwy(list, [&names](const std::string& name) {
      benchmark::DoNotOptimize(name.data());
      ++names;
    });
    benchmark::DoNotOptimize(names);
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

// Loads the largest file in a child process, whose peak resident memory starts from
// where it stands (writing 5 to clear_refs resets the peak), and prints the peak and
// what stays resident once loaded, against the file's size.
void ReportPeakMemory() {
  const std::string path = SetsFile(kSetCounts[std::size(kSetCounts) - 1]);
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusKilobytes("VmRSS");
    if (StatusKilobytes("VmHWM") > before + 1024) {
      std::printf("The peak could not be reset; no memory figure.\n");
      std::_Exit(1);
    }
    TStringList list;
    TPlikKonfiguracji(path).Wczytaj(list);
    const long loaded = StatusKilobytes("VmRSS") - before;
    const long peak = StatusKilobytes("VmHWM") - before;
    const double fileKilobytes = static_cast<double>(std::filesystem::file_size(path)) / 1024;
    std::printf(
        "Load of %s: file %.0f kB, %d lines; peak memory +%ld kB (%.2f x the file), "
        "resident once loaded +%ld kB (%.2f x).\n",
        path.c_str(), fileKilobytes, list.Count(), peak, static_cast<double>(peak) / fileKilobytes,
        loaded, static_cast<double>(loaded) / fileKilobytes);
    std::fflush(stdout);
    std::_Exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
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
    Generate(sets);
  }
  ReportPeakMemory();

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(folder);
  return 0;
}
