#include "Processes.h"

#include <shellapi.h>

#include <optional>
#include <string>
#include <string_view>

#include "CodePage.h"
#include "ErrorReason.h"
#include "HostHandOff.h"

// Below, CreateProcessA is the system's own again, which the layer's calls.
#undef CreateProcessA

namespace {

constexpr std::u16string_view kInternetExplorer =
    u"C:\\Program Files\\Internet Explorer\\iexplore.exe";

// The address, when the call starts Internet Explorer at one; none for any other call.
std::optional<std::u16string> InternetExplorerAddress(LPCSTR applicationName, LPCSTR commandLine) {
  if (applicationName != nullptr || commandLine == nullptr || *commandLine == '\0') {
    return std::nullopt;
  }
  const std::u16string wide = AnsiToWide(commandLine);
  int count = 0;
  // The program's name is split as CreateProcess splits it.
  wchar_t** arguments = CommandLineToArgvW(reinterpret_cast<const wchar_t*>(wide.c_str()), &count);
  if (arguments == nullptr) {
    return std::nullopt;
  }
  std::optional<std::u16string> address;
  if (count == 2 &&
      CompareStringOrdinal(arguments[0], -1,
                           reinterpret_cast<const wchar_t*>(kInternetExplorer.data()),
                           static_cast<int>(kInternetExplorer.size()), TRUE) == CSTR_EQUAL) {
    address = reinterpret_cast<const char16_t*>(arguments[1]);
  }
  LocalFree(arguments);
  return address;
}

// No process was started: the caller gets handles it may close and wait for as it would a
// process's, its own, already set. A handle that cannot be made is left null.
void HandedOff(PROCESS_INFORMATION& information) {
  information = PROCESS_INFORMATION{};
  information.hProcess = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  information.hThread = CreateEventW(nullptr, TRUE, TRUE, nullptr);
}

}  // namespace

BOOL KafranCreateProcessA(LPCSTR applicationName, LPSTR commandLine,
                          LPSECURITY_ATTRIBUTES processAttributes,
                          LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles,
                          DWORD creationFlags, LPVOID environment, LPCSTR currentDirectory,
                          LPSTARTUPINFOA startupInfo, LPPROCESS_INFORMATION processInformation) {
  if (const std::optional<std::u16string> address =
          InternetExplorerAddress(applicationName, commandLine);
      address && processInformation != nullptr) {
    const HostHandOff handOff = HostHandOff::OpenWindow(*address);
    if (handOff.outcome == HostHandOff::Outcome::Opened) {
      HandedOff(*processInformation);
      return TRUE;
    }
    if (handOff.outcome == HostHandOff::Outcome::Refused) {
      SetLastErrorWithReason(static_cast<DWORD>(handOff.code), handOff.reason);
      return FALSE;
    }
  }
  return CreateProcessA(applicationName, commandLine, processAttributes, threadAttributes,
                        inheritHandles, creationFlags, environment, currentDirectory, startupInfo,
                        processInformation);
}
