#pragma once

#include <functional>
#include <vector>

#include "IShellWindows.h"
#include "IWebBrowser2.h"
#include "TOkienko.h"

// The actions on browser windows. Each walks the collection by index, reading its
// Count once; an entry without a window is passed over. A failing call ends the action
// there, and what was done before it stays done.
namespace Przegladarki {

// The collection kept in listaOkien, created there on first use and reused after. A
// creation that fails raises the platform's EOleSysError and leaves listaOkien empty;
// one that gives no collection (which only a test's creator does) raises "Nie można
// pobrać listy okien.".
InterfacePtr<IShellWindows> PobierzListeOkien(InterfacePtr<IShellWindows>& listaOkien);

// Entry i as a browser window, or none when the entry has no object.
InterfacePtr<IWebBrowser2> WezOkno(IShellWindows& okna, int indeks);

// Hands every window's address and rectangle to dodajWiersz, in index order. A window
// is handed on only once all five values are read, so a failure never leaves half a row.
// The reads of all windows go out together where the platform allows; what is handed
// on and raised is what reading one window after another gives.
void OdswiezListe(IShellWindows& okna, const std::function<void(const TOkienko&)>& dodajWiersz);

// Asks every window to close, as Close on its system menu does, without waiting.
void ZamknijWszystkie(IShellWindows& okna);

// Hides every window's address bar, status bar and toolbars; the menu bar stays.
void UkryjPaski(IShellWindows& okna);

// Starts this many blank browser windows, without waiting for them. Raises the system's
// error when one cannot be started; those started stay, the rest are not started.
void OtworzOkienka(int ile);

// Gives each row's address and rectangle to one blank window, the first row to the
// blank window with the highest index, the next to the next lower one. Windows that are
// not blank are passed over. Raises "Za mało otwartych okien." when a row finds no blank
// window; the rows before it stay applied.
void UstawOkienka(IShellWindows& okna, const std::vector<TOkienko>& wiersze);

}  // namespace Przegladarki
