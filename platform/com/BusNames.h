#pragma once

#include <string_view>

#include "Messages.h"

// The names by which the collection finds browser windows on the session bus, shared by
// the collection (BusShellWindows), its window proxy (BusWebBrowser) and the stand-in
// browser that answers them. The README describes the protocol in full.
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
//    routes it to the browser's connection, the browser's event loop runs the property
//    or method against its window and the reply comes back the same way. A reply that
//    does not come within BusConnection's timeout, an error reply or a lost connection
//    raises EOleSysError; an answer outside the property's type raises ERangeError.
//
// The close message travels apart from this, through PostMessageA (Messages.h), to the
// name the browser owns for its window handle.

// Every browser window owns a name that starts with this prefix (one per process, the
// suffix being "instance" and its process id, since no element may start with a digit).
inline constexpr char kBrowserNamePrefix[] = "pl.kafran.InternetExplorer.";
inline constexpr char kBrowserInstancePrefix[] = "pl.kafran.InternetExplorer.instance";

// The one object each browser exports, and its interface.
inline constexpr char kBrowserObjectPath[] = "/pl/kafran/InternetExplorer";
inline constexpr char kBrowserInterface[] = "pl.kafran.InternetExplorer.WebBrowser2";

// The browser takes window messages on the same object.
static_assert(std::string_view(kBrowserObjectPath) == kWindowObjectPath);
