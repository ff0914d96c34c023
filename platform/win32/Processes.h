#pragma once

#include "WinTypes.h"

#ifdef _WIN32

// STARTUPINFOA, PROCESS_INFORMATION and CloseHandle are the system's own.

// The system's CreateProcessA, but for one program: Internet Explorer is retired on
// today's Windows (starting it opens Edge, whose windows no collection lists), so the
// command line "C:\Program Files\Internet Explorer\iexplore.exe" <address> (the program
// case-insensitive, one argument) hands "open a window at the address" to the Kafran host
// whose browser had the focus last, where one runs (HostHandOff.h), and waits until the
// window is open. That starts no process: the call returns TRUE with handles of this
// process's own that are safe to close and to wait for (events, already set) and process
// and thread ids of 0. A host that refuses gives FALSE, GetLastError its code and
// RaiseLastOSError its Polish reason. With no host, and for every other call, the system's
// CreateProcessA runs as called.
BOOL KafranCreateProcessA(LPCSTR applicationName, LPSTR commandLine,
                          LPSECURITY_ATTRIBUTES processAttributes,
                          LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles,
                          DWORD creationFlags, LPVOID environment, LPCSTR currentDirectory,
                          LPSTARTUPINFOA startupInfo, LPPROCESS_INFORMATION processInformation);

// The system's code calls CreateProcessA, and stays as it is on both platforms: the name
// stands for the layer's function in every file that includes this header, after
// <windows.h> has declared the system's own (WinTypes.h includes it).
#define CreateProcessA KafranCreateProcessA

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
