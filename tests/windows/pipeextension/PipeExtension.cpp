/*
 * Plays the browser's end of a native messaging connection to a host process and looks up what
 * that host puts in the Running Object Table. The constructor starts the host on two pipes; Send
 * writes events and replies, and NextCommand takes commands out of received_, which keeps partial
 * or extra bytes between calls. Answer and Refuse need the command they reply to, for its id. The
 * table lookups build on WindowName and need COM initialised on the calling thread and the table
 * running, which StartTable sees to. Closing the input is what tells the host to end.
 */
#include "PipeExtension.h"

#include <objbase.h>
#include <oleauto.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "HostNames.h"

namespace {

// Polls about every 10 ms. The condition is tried at least once, and tried again after the last
// sleep before the deadline is looked at, so a change during that sleep still counts.
template <typename Condition>
bool WaitUntil(Condition condition,
               std::chrono::milliseconds wait = std::chrono::milliseconds(PipeExtension::kWait)) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Widens byte by byte, which is right for ASCII text only.
std::wstring Wide(const std::string& text) {
  return std::wstring(text.begin(), text.end());
}

}  // namespace

// Chromium browsers start a host with the extension's origin and a parent window handle.
std::wstring PipeExtension::ChromiumArguments() {
  return Wide(kChromiumExtensionOrigin) + L" --parent-window=0";
}

// Firefox passes the path of the host's manifest, then the extension's id.
std::wstring PipeExtension::FirefoxArguments() {
  return L"C:\\kafran\\pl.kafran.host.json " + Wide(kFirefoxExtensionId);
}

PipeExtension::PipeExtension(const std::wstring& arguments) {
  const char* program = std::getenv("KAFRAN_HOST_EXE");
  if (program == nullptr) {
    throw std::runtime_error("KAFRAN_HOST_EXE names no program");
  }
  // Both pipes are created with inheritable ends, as the host must inherit its two as standard
  // input and output. The test's ends lose the flag again below.
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE hostInput = nullptr;
  HANDLE hostOutput = nullptr;
  if (!CreatePipe(&hostInput, &input_, &inherited, 0) ||
      !CreatePipe(&output_, &hostOutput, &inherited, 0)) {
    throw std::runtime_error("no pipes");
  }
  // The test's own ends stay with the test, so that closing its input ends the host.
  SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  // The three handles are used only with this flag, and they reach the host only because
  // CreateProcessW is told to inherit handles.
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = hostInput;
  start.hStdOutput = hostOutput;
  start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  // The quotes keep a path with spaces as one argument. CreateProcessW may write into the command
  // line, so it needs a buffer of its own.
  std::wstring commandLine = L"\"" + Wide(program) + L"\" " + arguments;
  const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                      nullptr, nullptr, &start, &process_);
  // The host now has its own copies. If the test kept these open, writing to a host that has ended
  // would not fail, and Send relies on that failure.
  CloseHandle(hostInput);
  CloseHandle(hostOutput);
  if (!started) {
    throw std::runtime_error("the host did not start");
  }
}

// The host is ended before its handles are closed. A test may already have called CloseAndWait,
// which can be repeated.
PipeExtension::~PipeExtension() {
  CloseAndWait();
  CloseHandle(output_);
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

// Puts the length before the text as four bytes, lowest first: 300 bytes of JSON start with 2C 01
// 00 00.
void PipeExtension::Send(const std::string& json) {
  std::string frame(4, '\0');
  for (std::size_t i = 0; i < 4; ++i) {
    frame[i] = static_cast<char>((json.size() >> (8 * i)) & 0xFFU);
  }
  frame += json;
  DWORD written = 0;
  // A write may take only part of the frame, so each pass goes on from where the last one stopped.
  for (std::size_t at = 0; at < frame.size(); at += written) {
    if (!WriteFile(input_, frame.data() + at, static_cast<DWORD>(frame.size() - at), &written,
                   nullptr)) {
      throw std::runtime_error("the host's input is closed");
    }
  }
}

// Returns the next whole command, or an empty Json when the wait runs out, the host ends without
// sending one, or the text does not parse.
Json PipeExtension::NextCommand(std::chrono::milliseconds wait) {
  // Tells whether received_ starts with a complete frame. The cast to unsigned char matters: a
  // byte of 0x90 would otherwise widen to 0xFFFFFF90 and spoil the length.
  const auto framed = [this] {
    if (received_.size() < 4) {
      return false;
    }
    std::uint32_t length = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      length |= static_cast<std::uint32_t>(static_cast<unsigned char>(received_[i])) << (8 * i);
    }
    return received_.size() >= 4 + std::size_t{length};
  };
  const bool came = WaitUntil(
      [&] {
        DWORD waiting = 0;
        // Reading an empty pipe would block past the deadline, so only bytes already waiting are
        // read.
        while (!framed() && PeekNamedPipe(output_, nullptr, 0, nullptr, &waiting, nullptr) &&
               waiting > 0) {
          std::string chunk(waiting, '\0');
          DWORD got = 0;
          if (!ReadFile(output_, chunk.data(), waiting, &got, nullptr)) {
            return false;
          }
          received_.append(chunk, 0, got);
        }
        // A host that has ended sends nothing more.
        return framed() || WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0;
      },
      wait);
  // The wait also ends when the host does, so its success alone does not mean that a frame came.
  if (!came || !framed()) {
    return Json();
  }
  std::uint32_t length = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    length |= static_cast<std::uint32_t>(static_cast<unsigned char>(received_[i])) << (8 * i);
  }
  // The view points into received_, so the parse has to come before the erase. Bytes of a
  // following frame stay for the next call.
  const std::optional<Json> command = Json::Parse(std::string_view(received_).substr(4, length));
  received_.erase(0, 4 + std::size_t{length});
  return command.value_or(Json());
}

// The reply repeats the command's id, which ties it to that command.
void PipeExtension::Answer(const Json& command, const Json& result) {
  Send(Json{{"reply", command["id"]}, {"result", result}}.Text());
}

void PipeExtension::Refuse(const Json& command, const std::string& reason) {
  Send(Json{{"reply", command["id"]}, {"error", reason}}.Text());
}

// Returns the host's exit code, or -1 if it still runs 30 seconds after its input closed. A second
// call skips the closing and reads the same code.
int PipeExtension::CloseAndWait() {
  if (input_ != nullptr) {
    CloseHandle(input_);
    input_ = nullptr;
  }
  if (WaitForSingleObject(process_.hProcess, 30000) != WAIT_OBJECT_0) {
    return -1;
  }
  DWORD code = 0;
  GetExitCodeProcess(process_.hProcess, &code);
  return static_cast<int>(code);
}

// For process 1234 and serial 2 this gives "!Kafran.Browser.1234.2". The leading "!" is the item
// moniker's delimiter, part of its display name but not of the item's own name.
std::wstring PipeExtension::WindowName(int serial) const {
  return L"!Kafran.Browser." + std::to_wstring(process_.dwProcessId) + L"." +
         std::to_wstring(serial);
}

// Asks the host's own object by member name through IDispatch. Every failure on the way, and any
// answer that is not a VT_UI8, gives 0.
std::uint64_t PipeExtension::LastFocused() const {
  const std::wstring name = L"Kafran.Host." + std::to_wstring(process_.dwProcessId);
  IRunningObjectTable* table = nullptr;
  IMoniker* moniker = nullptr;
  IUnknown* object = nullptr;
  IDispatch* host = nullptr;
  std::uint64_t focused = 0;
  // Each step needs the one before it. After a failure the later pointers are still null, and the
  // loop at the end skips them.
  if (SUCCEEDED(GetRunningObjectTable(0, &table)) &&
      SUCCEEDED(CreateItemMoniker(L"!", name.c_str(), &moniker)) &&
      SUCCEEDED(table->GetObject(moniker, &object)) &&
      SUCCEEDED(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&host)))) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"LastFocused")};
    DISPID member = 0;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    if (SUCCEEDED(host->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &member)) &&
        SUCCEEDED(host->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none,
                               &result, nullptr, nullptr)) &&
        V_VT(&result) == VT_UI8) {
      focused = V_UI8(&result);
    }
  }
  for (IUnknown* held : {static_cast<IUnknown*>(host), object, static_cast<IUnknown*>(moniker),
                         static_cast<IUnknown*>(table)}) {
    if (held != nullptr) {
      held->Release();
    }
  }
  return focused;
}

// Has window 1 gain the focus and then no window hold it, and returns the time the host noted, or
// 0 if none later than the given time appears.
std::uint64_t PipeExtension::TakeFocusAfter(std::uint64_t time) {
  // The clock moves on first, so that two browsers' times differ.
  while (GetTickCount64() <= time) {
    Sleep(10);
  }
  Send(R"({"event":"focusChanged","windowId":1})");
  Send(R"({"event":"focusChanged","windowId":-1})");
  // Set inside the condition, so the value returned is the very one that passed the check.
  std::uint64_t focused = 0;
  return WaitUntil([&] { return (focused = LastFocused()) > time; }) ? focused : 0;
}

// Gives the entry's time as a FILETIME count, or 0 if it cannot be read. The name must carry its
// leading "!", which is skipped here because CreateItemMoniker takes the delimiter separately.
std::uint64_t PipeExtension::ChangeTime(const std::wstring& name) {
  IRunningObjectTable* table = nullptr;
  IMoniker* moniker = nullptr;
  FILETIME changed{};
  if (SUCCEEDED(GetRunningObjectTable(0, &table)) &&
      SUCCEEDED(CreateItemMoniker(L"!", name.c_str() + 1, &moniker)) &&
      table->GetTimeOfLastChange(moniker, &changed) != S_OK) {
    changed = {};
  }
  if (moniker != nullptr) {
    moniker->Release();
  }
  if (table != nullptr) {
    table->Release();
  }
  // The halves join into one comparable number: high 1 and low 2 make 0x100000002.
  return (std::uint64_t{changed.dwHighDateTime} << 32) | changed.dwLowDateTime;
}

// Compares display names only, without fetching the object an entry stands for.
bool PipeExtension::Listed(const std::wstring& name) {
  IRunningObjectTable* table = nullptr;
  if (FAILED(GetRunningObjectTable(0, &table))) {
    return false;
  }
  IEnumMoniker* monikers = nullptr;
  bool found = false;
  if (SUCCEEDED(table->EnumRunning(&monikers))) {
    IMoniker* moniker = nullptr;
    while (!found && monikers->Next(1, &moniker, nullptr) == S_OK) {
      IBindCtx* context = nullptr;
      LPOLESTR display = nullptr;
      if (SUCCEEDED(CreateBindCtx(0, &context)) &&
          SUCCEEDED(moniker->GetDisplayName(context, nullptr, &display))) {
        found = name == display;
        // The display name was allocated for the caller, who has to free it.
        CoTaskMemFree(display);
      }
      if (context != nullptr) {
        context->Release();
      }
      moniker->Release();
    }
    monikers->Release();
  }
  table->Release();
  return found;
}

// Waits up to 150 seconds for the RpcSs service, which keeps the table. A stopped service is asked
// to start on every pass; one still starting is only waited for.
bool PipeExtension::StartTable() {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  SC_HANDLE service = manager != nullptr
                          ? OpenServiceW(manager, L"RpcSs", SERVICE_START | SERVICE_QUERY_STATUS)
                          : nullptr;
  const bool runs =
      service != nullptr &&
      WaitUntil(
          [service] {
            SERVICE_STATUS status{};
            if (QueryServiceStatus(service, &status) && status.dwCurrentState == SERVICE_RUNNING) {
              return true;
            }
            if (status.dwCurrentState == SERVICE_STOPPED) {
              // Refused while the manager is locked.
              StartServiceW(service, 0, nullptr);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return false;
          },
          std::chrono::seconds(150));
  if (service != nullptr) {
    CloseServiceHandle(service);
  }
  if (manager != nullptr) {
    CloseServiceHandle(manager);
  }
  return runs;
}

// The host lists a window in its own time after the event, so the entry is waited for first. The
// caller must release the pointer returned, which is null if the window never appeared or could
// not be fetched.
IWebBrowser2* PipeExtension::Window(int serial) const {
  const std::wstring name = WindowName(serial);
  if (!WaitUntil([&] { return Listed(name); })) {
    return nullptr;
  }
  IRunningObjectTable* table = nullptr;
  IMoniker* moniker = nullptr;
  IUnknown* object = nullptr;
  IWebBrowser2* browser = nullptr;
  if (SUCCEEDED(GetRunningObjectTable(0, &table)) &&
      SUCCEEDED(CreateItemMoniker(L"!", name.c_str() + 1, &moniker)) &&
      SUCCEEDED(table->GetObject(moniker, &object))) {
    // Takes a reference of its own, so the browser pointer stays valid when the object is released
    // below.
    object->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser));
  }
  for (IUnknown* held : {static_cast<IUnknown*>(object), static_cast<IUnknown*>(moniker),
                         static_cast<IUnknown*>(table)}) {
    if (held != nullptr) {
      held->Release();
    }
  }
  return browser;
}
