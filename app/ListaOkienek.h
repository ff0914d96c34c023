#pragma once

#include <vector>

#include "TListView.h"
#include "TOkienko.h"

// The window lists of the main window: one row per window, the address as the row's
// caption and x, y, width and height as its sub-items, all as text.
namespace ListaOkienek {

// Appends the window as a row.
void DodajWiersz(TListView& lista, const TOkienko& okienko);

// The rows in display order. Raises EStringListError when a row has fewer than four
// sub-items.
std::vector<TOkienko> CzytajWiersze(const TListView& lista);

}  // namespace ListaOkienek
