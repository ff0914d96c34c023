#pragma once

#include <exdisp.h>
#include <wrl/client.h>

#include <optional>
#include <vector>

#include "safecall/IShellWindows.h"

// The collection of browser windows on Windows: the shell's own (ShellWindows, where
// Internet Explorer's and File Explorer's windows register), followed by the windows that
// Kafran's hosts publish for the user's own browsers in the Running Object Table
// (RunningHostWindows.h).
//
// Count takes a snapshot of both, and Item answers from it until the next Count, so that a
// walk by index meets every window once even while windows close or open: Item(i) between
// two Counts always means the same window. A window that has gone since fails its calls
// with "okna już nie ma". Holding the entries costs nothing in the browsers; they are
// released at the next Count or with the collection.
class ComShellWindows : public Safecall::IShellWindows {
 public:
  // Creates nothing yet: the shell's object is asked for at the first Count.
  ComShellWindows() = default;

  // Takes the snapshot. Raises EOleSysError when the table of the hosts' windows cannot
  // be read, and the shell's own error when the shell has no collection to give (it is
  // not there, or it fails) and no host has a window: with hosts' windows, those are
  // listed alone.
  int Count() override;

  // The entry's object (QueryInterface gives its IWebBrowser2), or none past the end or
  // where the shell had no window at that place. Takes a snapshot when none was taken.
  InterfacePtr<Safecall::IDispatch> Item(int index) override;

 private:
  void TakeSnapshot();
  // The shell's entries now, one per place in its collection (none where it gave none).
  std::vector<Microsoft::WRL::ComPtr<::IDispatch>> ShellEntries();
  // Asks for the shell's collection; raises EOleSysError when there is none to be had.
  void CreateShell();

  // The shell's collection, kept from one Count to the next, and asked for again after
  // it failed (File Explorer restarted).
  Microsoft::WRL::ComPtr<::IShellWindows> shell_;
  std::optional<std::vector<Microsoft::WRL::ComPtr<::IDispatch>>> snapshot_;
};
