/*
 * Does the user's steps with window messages to the native controls and reads back what they show
 * with messages too. Sent messages are handled before the call returns, while posted ones wait in
 * the queue, so the actions end by running Pompuj to let what they caused finish. Tab posts its
 * keys, because they have to pass through that loop. Failed assertions leave the helper and not
 * the calling test.
 */
#include "Uzytkownik.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "Dialogs.h"
#include "windows/CommonControls.h"
#include "windows/ControlWidget.h"
#include "windows/WideText.h"

namespace {

// Hands the queued messages to their windows as the application's loop does, the
// program's own keys first.
void Pompuj() {
  // PeekMessageW does not wait, so the loop ends once the queue is empty. Messages posted by
  // handlers along the way are dealt with in the same run.
  MSG komunikat{};
  while (PeekMessageW(&komunikat, nullptr, 0, 0, PM_REMOVE)) {
    // A key the program has taken must not reach the window as well, or it would act twice.
    if (!HandleDialogKey(komunikat)) {
      TranslateMessage(&komunikat);
      DispatchMessageW(&komunikat);
    }
  }
}

// Gives the handles of the combo box's parts, its edit field and its list, which are windows of
// their own.
COMBOBOXINFO Czesci(const TComboBox& lista) {
  COMBOBOXINFO czesci{};
  // GetComboBoxInfo fails unless the size is filled in beforehand.
  czesci.cbSize = sizeof czesci;
  GetComboBoxInfo(lista.Widget().handle, &czesci);
  return czesci;
}

}  // namespace

namespace Uzytkownik {

void Pokaz(TForm& okno) {
  okno.Show();
  Pompuj();
}

void Kliknij(TButton& przycisk) {
  HWND okno = przycisk.Widget().handle;
  ASSERT_TRUE(IsWindowVisible(okno)) << przycisk.Name() << " is hidden: the user cannot click it.";
  // The button presses and lets go of itself, and reports the click to its parent.
  SendMessageW(okno, BM_CLICK, 0, 0);
  // The click itself is over by now; this handles what it left in the queue.
  Pompuj();
}

void Wybierz(TComboBox& lista, int indeks) {
  HWND pole = lista.Widget().handle;
  ASSERT_TRUE(IsWindowVisible(pole)) << lista.Name() << " is hidden: the user cannot choose.";
  SendMessageW(pole, CB_SHOWDROPDOWN, TRUE, 0);
  HWND rozwinieta = Czesci(lista).hwndList;
  ASSERT_TRUE(IsWindowVisible(rozwinieta)) << lista.Name() << "'s list did not open.";
  RECT wpis{};
  // An index outside the list gives LB_ERR, so a missing entry is reported before anything is
  // clicked.
  ASSERT_NE(SendMessageW(rozwinieta, LB_GETITEMRECT, static_cast<WPARAM>(indeks),
                         reinterpret_cast<LPARAM>(&wpis)),
            LB_ERR)
      << "No entry " << indeks << " in " << lista.Name() << ".";
  // The middle of the entry, counted from the list's own corner: a rectangle from 0 to 100 across
  // and 16 to 32 down gives (50, 24).
  const LPARAM srodek = MAKELPARAM((wpis.left + wpis.right) / 2, (wpis.top + wpis.bottom) / 2);
  // Moving, pressing and releasing follow the order of a real mouse.
  SendMessageW(rozwinieta, WM_MOUSEMOVE, 0, srodek);
  SendMessageW(rozwinieta, WM_LBUTTONDOWN, MK_LBUTTON, srodek);
  SendMessageW(rozwinieta, WM_LBUTTONUP, 0, srodek);
  Pompuj();
}

void Wpisz(TComboBox& lista, const std::string& tekst) {
  HWND pole = Czesci(lista).hwndItem;
  ASSERT_NE(pole, nullptr) << lista.Name() << " takes no typing.";
  // From 0 to -1 selects the whole text, which WM_CLEAR then deletes, so the typing starts in an
  // empty field.
  SendMessageW(pole, EM_SETSEL, 0, -1);
  SendMessageW(pole, WM_CLEAR, 0, 0);
  // One character message per UTF-16 unit, as the keyboard's input gives them.
  for (const wchar_t znak : ToWide(tekst)) {
    SendMessageW(pole, WM_CHAR, znak, 1);
  }
  Pompuj();
}

int NieoczekiwanePytanie(const TApplication::MessageBoxCall& pytanie) {
  ADD_FAILURE() << "Unexpected message box \"" << pytanie.Caption << "\": " << pytanie.Text;
  return IDCANCEL;
}

void Tab(TForm& okno) {
  HWND focus = GetFocus();
  if (focus == nullptr) {
    focus = okno.Widget().handle;
  }
  // Posted and not sent: a sent message goes straight to the window and would miss HandleDialogKey
  // in Pompuj.
  PostMessageW(focus, WM_KEYDOWN, VK_TAB, 1);
  // The value says what a real release says: repeat count 1, the key was down before, and it is
  // now going up.
  PostMessageW(focus, WM_KEYUP, VK_TAB, 0xC0000001);
  Pompuj();
}

bool KursorZajetosci() {
  // The system's cursors are shared, so loading the wait cursor again gives the same handle and
  // comparing handles is enough.
  return GetCursor() == LoadCursorA(nullptr, IDC_WAIT);
}

std::vector<std::string> WidoczneWpisy(const TComboBox& lista) {
  HWND pole = lista.Widget().handle;
  std::vector<std::string> wpisy;
  const auto liczba = static_cast<int>(SendMessageW(pole, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < liczba; ++i) {
    // The reported length leaves out the closing null, so one more is reserved. For "ab" the
    // buffer holds 3, and resizing to the 2 characters copied drops the null again.
    std::wstring tekst(
        static_cast<std::size_t>(SendMessageW(pole, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0)) +
            1,
        L'\0');
    tekst.resize(static_cast<std::size_t>(SendMessageW(pole, CB_GETLBTEXT, static_cast<WPARAM>(i),
                                                       reinterpret_cast<LPARAM>(tekst.data()))));
    wpisy.push_back(FromWide(tekst));
  }
  return wpisy;
}

std::string WidocznyTekst(const TComboBox& lista) {
  HWND pole = lista.Widget().handle;
  std::wstring tekst(static_cast<std::size_t>(GetWindowTextLengthW(pole)) + 1, L'\0');
  tekst.resize(
      static_cast<std::size_t>(GetWindowTextW(pole, tekst.data(), static_cast<int>(tekst.size()))));
  return FromWide(tekst);
}

std::vector<std::vector<std::string>> WidoczneWiersze(const TListView& widok) {
  HWND lista = widok.Widget().handle;
  // The columns are counted in the list's header, which is a separate control.
  const auto kolumny = static_cast<int>(SendMessageW(
      reinterpret_cast<HWND>(SendMessageW(lista, LVM_GETHEADER, 0, 0)), HDM_GETITEMCOUNT, 0, 0));
  std::vector<std::vector<std::string>> wiersze;
  const auto liczba = static_cast<int>(SendMessageW(lista, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < liczba; ++i) {
    std::vector<std::string>& wiersz = wiersze.emplace_back();
    for (int kolumna = 0; kolumna < kolumny; ++kolumna) {
      // Room for 255 characters and the closing null; a longer cell is read back cut to that.
      std::wstring tekst(256, L'\0');
      LVITEMW element{};
      element.iSubItem = kolumna;
      element.pszText = tekst.data();
      element.cchTextMax = static_cast<int>(tekst.size());
      tekst.resize(static_cast<std::size_t>(SendMessageW(
          lista, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&element))));
      wiersz.push_back(FromWide(tekst));
    }
  }
  return wiersze;
}

int DpiEkranu() {
  // The DPI the test's Wine prefix gives its screen (tests/windows/CMakeLists.txt).
  const char* dpi = std::getenv("KAFRAN_TEST_DPI");
  // Without the variable the answer is 96, at which the design's pixels stay as they are.
  return dpi == nullptr ? 96 : std::atoi(dpi);
}

}  // namespace Uzytkownik
