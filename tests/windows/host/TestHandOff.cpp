// Opening a blank browser window where kafran-host.exe runs, under Wine: kafran.exe's own
// CreateProcessA (the layer's, which the system's "Otwórz okienka" calls) and the tests'
// browser as a launcher both hand the window to the host whose browser had the focus
// last; with no host, and for any other program, a process starts.
#include <gtest/gtest.h>
#include <objbase.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <string>

#include "CapturedError.h"
#include "HostCases.h"
#include "OpeningWindows.h"
#include "PipeExtension.h"
#include "Processes.h"

namespace {

constexpr char kInternetExplorer[] = "C:\\Program Files\\Internet Explorer\\iexplore.exe";
constexpr char kOneWindow[] =
    R"({"event":"windows","windows":[{"id":1,"tabs":[{"id":10,"url":"https://a.example/","active":true}]}]})";

// The tests' browser, with Windows's separators, as a process's image names it.
std::string TestBrowser() {
  const char* program = std::getenv("KAFRAN_TEST_BROWSER_EXE");
  std::string path = program != nullptr ? program : "";
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// A program's path as the first token of a command line.
std::string Quoted(const std::string& program) {
  std::string quoted(1, '"');
  quoted += program;
  quoted += '"';
  return quoted;
}

// How a launch ended: the launcher's exit code, or the error "Otwórz okienka" raised.
struct Launch {
  int exitCode = 0;
  CapturedError error;
};

// Starts the tests' browser at the address, as a person or another program would, and
// waits for it to end.
Launch RunTestBrowser(const std::string& address) {
  std::wstring commandLine;
  for (const char character : Quoted(TestBrowser()) + " " + address) {
    commandLine += static_cast<wchar_t>(character);
  }
  // Under Wine, a program named iexplore.exe is Wine's own unless told otherwise.
  SetEnvironmentVariableW(L"WINEDLLOVERRIDES", L"mscoree,mshtml=;iexplore.exe=n");
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION process{};
  Launch launch{-1, {}};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &start, &process)) {
    return launch;
  }
  DWORD code = static_cast<DWORD>(-1);
  if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {
    GetExitCodeProcess(process.hProcess, &code);
  } else {
    TerminateProcess(process.hProcess, 1);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  launch.exitCode = static_cast<int>(code);
  return launch;
}

// "Otwórz okienka" for one window, on a thread of its own as the user's click is: the
// call waits for the host, and the host for the test.
Launch RunKafran(const std::string&) {
  return {0, OpenOneWindow()};
}

// The path of the program a process runs.
std::string ImageOf(HANDLE process) {
  char path[MAX_PATH] = {};
  DWORD length = MAX_PATH;
  return QueryFullProcessImageNameA(process, 0, path, &length) ? std::string(path, length) : "";
}

// Starts a program suspended through kafran.exe's CreateProcessA, takes down what started,
// and says which program it was: nothing when nothing started.
std::string StartSuspended(std::string commandLine) {
  STARTUPINFOA start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                      nullptr, nullptr, &start, &process)) {
    return "";
  }
  const std::string image = ImageOf(process.hProcess);
  TerminateProcess(process.hProcess, 0);
  WaitForSingleObject(process.hProcess, 30000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return image;
}

class HandOffTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tableAnswers_ = PipeExtension::StartTable();
    // As kafran.exe's thread is.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  }
  static void TearDownTestSuite() { CoUninitialize(); }
  void SetUp() override { ASSERT_TRUE(tableAnswers_) << "the Running Object Table never answered"; }

  static inline bool tableAnswers_ = false;
};

TEST_F(HandOffTest, TheBrowserThatHadTheFocusLastOpensTheWindow) {
  struct Case {
    const char* name;
    Launch (*launcher)(const std::string& address);
    bool firefoxLast;
    bool refused;
  };
  const Case cases[] = {
      {"Kafran, Firefox last", RunKafran, true, false},
      {"Kafran, Chromium last", RunKafran, false, false},
      {"Kafran, Firefox cannot open one", RunKafran, true, true},
      {"the test browser, Firefox last", RunTestBrowser, true, false},
      {"the test browser, Chromium last", RunTestBrowser, false, false},
      {"the test browser, Firefox cannot open one", RunTestBrowser, true, true},
  };
  for (const Case& handOff : cases) {
    SCOPED_TRACE(handOff.name);
    PipeExtension firefox(PipeExtension::FirefoxArguments());
    PipeExtension chromium;
    for (PipeExtension* host : {&firefox, &chromium}) {
      host->Send(kOneWindow);
      IWebBrowser2* window = host->Window(1);
      ASSERT_NE(window, nullptr);
      window->Release();
    }
    PipeExtension& earlier = handOff.firefoxLast ? chromium : firefox;
    PipeExtension& later = handOff.firefoxLast ? firefox : chromium;
    const std::uint64_t blurred = earlier.TakeFocusAfter(0);
    ASSERT_NE(blurred, 0U);
    ASSERT_NE(later.TakeFocusAfter(blurred), 0U);

    std::future<Launch> launch = std::async(std::launch::async, handOff.launcher, "about:blank");
    const Json command = later.NextCommand();
    EXPECT_TRUE(CommandMatches(R"({"command":"createWindow","url":"about:blank"})", command))
        << command.Text();
    if (handOff.refused) {
      later.Refuse(command, "the browser is shutting down");
      const Launch refused = launch.get();
      if (handOff.launcher == RunKafran) {
        EXPECT_EQ(
            refused.error,
            (CapturedError{"EOSError", "Firefox nie otworzył okna: the browser is shutting down.",
                           static_cast<std::int64_t>(static_cast<DWORD>(E_FAIL))}));
      } else {
        EXPECT_EQ(refused.exitCode, 1);
      }
    } else {
      // Firefox reports its new window's page before it has loaded it.
      later.Answer(command, *Json::Parse(R"({"id":7,"tabs":[{"id":70,"url":"","active":true}]})"));
      const Launch opened = launch.get();
      EXPECT_EQ(opened.exitCode, 0);
      EXPECT_EQ(opened.error, CapturedError{});
      // The window is in the table once the launcher has returned.
      EXPECT_TRUE(PipeExtension::Listed(later.WindowName(2)));
    }
  }
}

TEST_F(HandOffTest, AHandedOffStartGivesHandlesOfKafransOwn) {
  PipeExtension chromium;
  chromium.Send(kOneWindow);
  IWebBrowser2* window = chromium.Window(1);
  ASSERT_NE(window, nullptr);
  window->Release();
  std::future<PROCESS_INFORMATION> started = std::async(std::launch::async, [] {
    std::string commandLine = Quoted(kInternetExplorer) + " about:blank";
    STARTUPINFOA start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION process{};
    EXPECT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &start, &process));
    return process;
  });
  const Json command = chromium.NextCommand();
  chromium.Answer(command, *Json::Parse(R"({"id":7,"tabs":[{"id":70,"url":"","active":true}]})"));
  const PROCESS_INFORMATION process = started.get();
  EXPECT_EQ(process.dwProcessId, 0U);
  EXPECT_EQ(process.dwThreadId, 0U);
  // No process of another's: a wait ends at once, and closing them is safe.
  for (HANDLE handle : {process.hProcess, process.hThread}) {
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(GetProcessId(handle), 0U);
    EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(handle));
  }
}

TEST_F(HandOffTest, OnlyInternetExplorerAtAnAddressIsHandedOff) {
  PipeExtension chromium;
  chromium.Send(kOneWindow);
  IWebBrowser2* window = chromium.Window(1);
  ASSERT_NE(window, nullptr);
  window->Release();
  const std::string internetExplorer = Quoted(kInternetExplorer);
  // Another program of the same name, and Internet Explorer asked for more than an
  // address, start as they are.
  EXPECT_EQ(StartSuspended(Quoted(TestBrowser()) + " https://first.example/"), TestBrowser());
  EXPECT_EQ(StartSuspended(internetExplorer + " -private https://first.example/"),
            kInternetExplorer);
  // The host's first command is the window handed to it after them, whatever the case of
  // the program's name.
  std::string upperCase =
      "\"C:\\PROGRAM FILES\\INTERNET EXPLORER\\IEXPLORE.EXE\" https://b.example/";
  std::future<BOOL> handedOff = std::async(std::launch::async, [&upperCase] {
    STARTUPINFOA start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessA(nullptr, upperCase.data(), nullptr, nullptr, FALSE, 0,
                                        nullptr, nullptr, &start, &process);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return started;
  });
  const Json command = chromium.NextCommand();
  EXPECT_TRUE(CommandMatches(R"({"command":"createWindow","url":"https://b.example/"})", command))
      << command.Text();
  chromium.Answer(command, *Json::Parse(R"({"id":7,"tabs":[{"id":70,"url":"","active":true}]})"));
  EXPECT_TRUE(handedOff.get());
}

TEST_F(HandOffTest, WithNoHostInternetExplorerStarts) {
  EXPECT_EQ(StartSuspended(Quoted(kInternetExplorer) + " about:blank"), kInternetExplorer);
}

}  // namespace
