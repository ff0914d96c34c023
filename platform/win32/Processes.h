#pragma once

#include "WinTypes.h"

#ifdef _WIN32

// STARTUPINFOA, PROCESS_INFORMATION, CreateProcessA and CloseHandle are the system's own.

#else
inline constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;
inline constexpr WORD SW_SHOWNOACTIVATE = 4;

// Start-up information for a new process. Only the size, the flags and the show state
// reach the child here; the other fields are kept for the layout's sake and ignored.
struct STARTUPINFOA {
  DWORD cb;
  char* lpReserved;
  char* lpDesktop;
  char* lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  unsigned char* lpReserved2;
  void* hStdInput;
  void* hStdOutput;
  void* hStdError;
};

struct PROCESS_INFORMATION {
  void* hProcess;
  void* hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};

struct SECURITY_ATTRIBUTES;

// The environment variable through which a child learns the show state it was started
// with, as a Windows program reads it from its own start-up information.
inline constexpr const char* kStartupShowWindowVariable = "WIN32_STARTUP_SHOW_WINDOW";

// Starts a program and returns without waiting for it. The command line is split as
// Windows splits it (a quoted first token is the program, backslashes before a quote
// escape it); a drive path such as C:\Program Files\... names the folder drive_c/ beside
// this executable. The child gets this process's environment and current folder when
// none are given, and never becomes a zombie: nobody has to wait for it. Only a null
// application name, environment and current folder are supported, and no creation
// flags. On failure it returns FALSE and GetLastError gives the reason.
BOOL CreateProcessA(const char* applicationName, char* commandLine,
                    SECURITY_ATTRIBUTES* processAttributes, SECURITY_ATTRIBUTES* threadAttributes,
                    BOOL inheritHandles, DWORD creationFlags, void* environment,
                    const char* currentDirectory, STARTUPINFOA* startupInfo,
                    PROCESS_INFORMATION* processInformation);

// Releases a handle that CreateProcessA gave.
BOOL CloseHandle(void* handle);

#endif
