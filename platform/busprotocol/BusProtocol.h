#pragma once

#include <cstdint>

#include "BusInterfaces.h"

// The names by which the collection finds browser windows on the session bus, and by which
// a launcher reaches the Chromium bridge and the extension's hosts. Shared by the
// collection, PostMessageA, the stand-in browser, the bridge, the host and their tests;
// the interfaces themselves are in interfaces/*.xml (BusInterfaces.h). The README
// describes the protocol in full.
//
// How a call reaches a browser window:
//
// 1. CoShellWindows::Create opens a private connection to the session bus
//    (BusConnection); the collection and every proxy it hands out share it.
// 2. Count asks the bus daemon for every name it knows (ListNames), keeps those under
//    kBrowserNamePrefix, asks for the unique name of each owner (GetNameOwner, all sent
//    at once and then awaited) and orders the owners by the order they joined the bus.
//    That list is the snapshot that Item reads.
// 3. Item(i) wraps the i-th unique name in a BusWebBrowser. The proxy addresses the
//    unique name, never the well-known one, so that no other process can step into
//    an entry after the snapshot.
// 4. Each proxy call is one synchronous method call to that unique name, at
//    kBrowserObjectPath: org.freedesktop.DBus.Properties.Get or Set on the interface
//    kBrowserInterface, or Navigate2 on it; the first read of the address or the frame
//    in a step is one GetAll, which serves the step's other reads of them. The daemon
//    routes it to the window's connection, its process runs the property or method
//    against the window and the reply comes back the same way. A reply that does not
//    come within BusConnection's timeout, an error reply or a lost connection raises
//    EOleSysError; an answer outside the property's type raises ERangeError.
//
// The close message travels apart from this, through PostMessageA, to the name the window
// owns for its handle (kWindowNamePrefix).

// Every browser window owns a name under this prefix, on a connection of its own or shared
// with the other windows of its process; no element may start with a digit, so each
// suffix starts with a word:
// - the stand-in browser, one window a process: "instance" and its process id;
// - the Chromium bridge: "chromium", its process id, "window", the window's serial, "key"
//   and the window's key (BrowserBusJoin.h);
// - a host: the browser's kind ("firefox", "chromium"), ".host", its process id,
//   "window", the window's serial, "key" and the window's key.
inline constexpr char kBrowserNamePrefix[] = "pl.kafran.InternetExplorer.";
inline constexpr char kBrowserInstancePrefix[] = "pl.kafran.InternetExplorer.instance";

// The one object each browser window exports, with kBrowserInterface and kWindowInterface.
inline constexpr char kBrowserObjectPath[] = "/pl/kafran/InternetExplorer";

// A window that takes posted messages owns this prefix followed by its handle in decimal,
// and offers kWindowInterface's PostMessage, called without a reply, on its object.
inline constexpr char kWindowNamePrefix[] = "pl.kafran.Window.handle";
inline constexpr const char* kWindowObjectPath = kBrowserObjectPath;
inline constexpr char kWindowPostMessageMethod[] = "PostMessage";
// The message that closes a window, as Close on its system menu does: Windows'
// WM_SYSCOMMAND with SC_CLOSE in wParam, whose four low bits belong to the system.
inline constexpr std::uint32_t kSysCommandMessage = 0x0112;
inline constexpr std::uint64_t kSysCommandClose = 0xF060;
constexpr bool IsCloseMessage(std::uint32_t message, std::uint64_t wParam) {
  return message == kSysCommandMessage && (wParam & 0xFFF0U) == kSysCommandClose;
}

// The errors a browser window answers with, beside the bus's own for a call it does not
// know (interfaces/pl.kafran.InternetExplorer.WebBrowser2.xml lists them too). Each text is
// a Polish sentence that a message box shows after Kafran's own.
//
// The property or method is one that its kind of browser does not have, in any window.
inline constexpr char kBrowserErrorNotSupported[] = "pl.kafran.InternetExplorer.Error.NotSupported";
// A window of a real browser, or the process that opens one, will not go to or open at
// an address (BrowserAddresses.h); the text says why.
inline constexpr char kBrowserErrorAddressRefused[] =
    "pl.kafran.InternetExplorer.Error.AddressRefused";
// The window has closed while the call waited, or its browser no longer knows it.
inline constexpr char kBrowserErrorGone[] = "pl.kafran.InternetExplorer.Error.Gone";
inline constexpr char kBrowserGoneText[] = "Okna już nie ma.";
// The browser refused what was asked; the text names the browser, what it did not do and
// its reason, cut to kLongestBrowserErrorText characters.
inline constexpr char kBrowserErrorRefused[] = "pl.kafran.InternetExplorer.Error.Browser";
inline constexpr int kLongestBrowserErrorText = 200;
// The browser did not answer within the window's bound, inside the caller's: the bus's own
// name for a call with no answer in time.
inline constexpr char kBrowserErrorNoAnswer[] = "org.freedesktop.DBus.Error.NoReply";
// Under a desktop that lets no program place this window (a Wayland compositor with no
// way for it), a position read or written would be false; the text says why and what to do.
inline constexpr char kBrowserErrorNoPlacement[] = "pl.kafran.InternetExplorer.Error.NoPlacement";
// The compositor did not answer, or gave no window that is this browser window.
inline constexpr char kBrowserErrorCompositor[] = "pl.kafran.InternetExplorer.Error.Compositor";

// The Chromium bridge's own place, apart from the browser names, so that the collection
// never lists the bridge as a window.
inline constexpr char kBridgeName[] = "pl.kafran.Chromium";
inline constexpr char kBridgeObjectPath[] = "/pl/kafran/Chromium";
inline constexpr char kBridgeOpenWindowMethod[] = "OpenWindow";
// Chromium may take a while to start on a cold machine; a launcher waits this long.
inline constexpr int kBridgeOpenWindowTimeoutMilliseconds = 60000;

// Every running host owns a name under this prefix (the browser's kind and "host" with the
// process id), apart from the browser names, so that the collection never lists a host as
// a window. Several may run at once: one per browser the extension runs in.
inline constexpr char kHostNamePrefix[] = "pl.kafran.Host.";
inline constexpr char kHostObjectPath[] = "/pl/kafran/Host";
inline constexpr char kHostOpenWindowMethod[] = "OpenWindow";
inline constexpr char kHostLastFocusedMethod[] = "LastFocused";
// Creating a window takes half a second in Firefox on a quiet machine; a launcher waits
// this long.
inline constexpr int kHostOpenWindowTimeoutMilliseconds = 30000;
