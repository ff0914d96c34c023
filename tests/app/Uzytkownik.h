#pragma once

#include <string>
#include <vector>

#include "TApplication.h"
#include "TButton.h"
#include "TComboBox.h"
#include "TForm.h"
#include "TListView.h"

// Acts on the controls as the user does, with the mouse and the keyboard on their widgets,
// so that what runs is what a real click or choice runs, and reads what the user sees.
// One driver per toolkit (qt/, windows/): the window tests are written once against it.
namespace Uzytkownik {

// Shows the form and lets the toolkit lay it out.
void Pokaz(TForm& okno);

// Clicks the button with the mouse.
void Kliknij(TButton& przycisk);

// Opens the combo box's list and clicks the entry at the index.
void Wybierz(TComboBox& lista, int indeks);

// Replaces the text of an editable combo box by typing.
void Wpisz(TComboBox& lista, const std::string& tekst);

// Answers a message box that no test expected: the test fails, and the box is closed
// without an answer instead of waiting for a user who is not there.
int NieoczekiwanePytanie(const TApplication::MessageBoxCall& pytanie);

// Presses Tab in the form, from the focused control to the next.
void Tab(TForm& okno);

// Whether the busy cursor shows over the program's windows now.
bool KursorZajetosci();

// The entries the combo box's list shows, and the text its field shows.
std::vector<std::string> WidoczneWpisy(const TComboBox& lista);
std::string WidocznyTekst(const TComboBox& lista);

// The rows the list view shows, each as its columns' texts.
std::vector<std::vector<std::string>> WidoczneWiersze(const TListView& widok);

// The screen's DPI, which the design's pixels are scaled to (96: as designed).
int DpiEkranu();

}  // namespace Uzytkownik
