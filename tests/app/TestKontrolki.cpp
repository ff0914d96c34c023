#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Dialogs.h"
#include "Exceptions.h"
#include "KontrolkiTest.h"
#include "TApplication.h"
#include "TButton.h"
#include "TComboBox.h"
#include "TListView.h"
#include "Uzytkownik.h"

// The class library's controls as the user meets them, the same on every toolkit: the
// one place where handlers run and their errors show, and the combo boxes and lists.

namespace {

TEST_F(KontrolkiTest, AnErrorInAHandlerIsShownOnceAndTheNextClickRunsAgain) {
  struct Przypadek {
    const char* nazwa;
    std::function<void()> blad;
    std::string komunikat;
  };
  const Przypadek przypadki[] = {
      {"the class library's error", [] { throw EConvertError("Zła liczba."); }, "Zła liczba."},
      {"a standard error", [] { throw std::runtime_error("standard"); }, "standard"},
      {"anything else", [] { throw 7; }, "Nieznany błąd."},
  };
  auto* przycisk = new TButton(okno_);
  przycisk->SetParent(okno_);
  przycisk->SetBounds(10, 10, 100, 25);
  Uzytkownik::Pokaz(*okno_);
  for (const Przypadek& przypadek : przypadki) {
    SCOPED_TRACE(przypadek.nazwa);
    int klikniecia = 0;
    przycisk->OnClick = [&] {
      ++klikniecia;
      przypadek.blad();
    };
    Uzytkownik::Kliknij(*przycisk);
    przycisk->Click();
    EXPECT_EQ(klikniecia, 2);
    ASSERT_EQ(pytania_.size(), 2u);
    for (const TApplication::MessageBoxCall& pytanie : pytania_) {
      EXPECT_EQ(pytanie.Text, przypadek.komunikat);
      EXPECT_EQ(pytanie.Caption, "Tytuł");
      EXPECT_EQ(pytanie.Flags, MB_OK | MB_ICONERROR);
    }
    pytania_.clear();
  }
}

// A handler may wait on browsers for seconds: the busy cursor shows meanwhile, and is
// gone before its error is shown and after it ends.
TEST_F(KontrolkiTest, TheBusyCursorShowsWhileAHandlerRunsAndNotOverItsError) {
  std::vector<bool> zajety;
  Application->SetMessageBoxSeam([&](const TApplication::MessageBoxCall&) {
    zajety.push_back(Uzytkownik::KursorZajetosci());
    return IDOK;
  });
  auto* przycisk = new TButton(okno_);
  przycisk->SetParent(okno_);
  przycisk->SetBounds(10, 10, 100, 25);
  przycisk->OnClick = [&] {
    zajety.push_back(Uzytkownik::KursorZajetosci());
    throw EConvertError("Zła liczba.");
  };
  Uzytkownik::Pokaz(*okno_);
  EXPECT_FALSE(Uzytkownik::KursorZajetosci());
  Uzytkownik::Kliknij(*przycisk);
  EXPECT_EQ(zajety, (std::vector<bool>{true, false})) << "in the handler, then over its error";
  EXPECT_FALSE(Uzytkownik::KursorZajetosci());
}

TEST_F(KontrolkiTest, AComboBoxReportsTheUsersChoicesAndNotTheCodes) {
  auto* lista = new TComboBox(okno_);
  lista->SetParent(okno_);
  lista->SetBounds(10, 10, 150, 21);
  lista->SetStyle(csDropDownList);
  int wybory = 0;
  lista->OnClick = [&] { ++wybory; };
  Uzytkownik::Pokaz(*okno_);

  lista->Items().Add("Zażółć");
  lista->Items().Add("gęślą jaźń");
  EXPECT_EQ(lista->ItemIndex(), -1) << "Adding entries chooses none.";
  lista->SetItemIndex(1);
  EXPECT_EQ(lista->Text(), "gęślą jaźń");
  lista->Items().Clear();
  EXPECT_EQ(lista->ItemIndex(), -1);
  EXPECT_EQ(wybory, 0);

  lista->Items().Add("Zażółć");
  lista->Items().Add("gęślą jaźń");
  Uzytkownik::Wybierz(*lista, 1);
  EXPECT_EQ(wybory, 1);
  EXPECT_EQ(lista->ItemIndex(), 1);
  EXPECT_EQ(lista->Text(), "gęślą jaźń");
  EXPECT_EQ(Uzytkownik::WidocznyTekst(*lista), "gęślą jaźń");
  // Choosing the same entry again is a choice as well.
  Uzytkownik::Wybierz(*lista, 1);
  EXPECT_EQ(wybory, 2);
  Uzytkownik::Wybierz(*lista, 0);
  EXPECT_EQ(wybory, 3);
  EXPECT_EQ(Uzytkownik::WidocznyTekst(*lista), "Zażółć");
  EXPECT_THROW(lista->SetItemIndex(2), EStringListError);
}

TEST_F(KontrolkiTest, AnEditableComboBoxKeepsItsTypedTextWhileItsEntriesChange) {
  auto* lista = new TComboBox(okno_);
  lista->SetParent(okno_);
  lista->SetBounds(10, 10, 150, 21);
  Uzytkownik::Pokaz(*okno_);
  Uzytkownik::Wpisz(*lista, "Wpisany żółw");
  lista->Items().Add("Praca");
  lista->Items().Clear();
  lista->Items().BeginUpdate();
  lista->Items().Add("Dom");
  lista->Items().EndUpdate();
  EXPECT_EQ(lista->Text(), "Wpisany żółw");
  EXPECT_EQ(Uzytkownik::WidocznyTekst(*lista), "Wpisany żółw");
  EXPECT_EQ(lista->ItemIndex(), -1);
}

// A run of changes between BeginUpdate and EndUpdate reaches the screen once, at the
// end, as the same entries and rows one by one would have given.
TEST_F(KontrolkiTest, ChangesBetweenBeginAndEndUpdateAreShownAtOnce) {
  auto* lista = new TComboBox(okno_);
  lista->SetParent(okno_);
  lista->SetText("Nazwa");
  auto* widok = new TListView(okno_);
  widok->SetParent(okno_);
  for (const char* naglowek : {"Adres", "x"}) {
    widok->Columns().Add()->SetCaption(naglowek);
  }
  lista->Items().Add("stary");
  widok->Items().Add()->SetCaption("stary");

  lista->Items().BeginUpdate();
  widok->Items().BeginUpdate();
  lista->Items().Clear();
  widok->Items().Clear();
  for (const char* tekst : {"a", "b", "c"}) {
    lista->Items().Add(tekst);
    TListItem* wiersz = widok->Items().Add();
    wiersz->SetCaption(tekst);
    wiersz->SubItems().Add("1");
  }
  lista->Items().BeginUpdate();
  lista->Items().EndUpdate();
  EXPECT_EQ(Uzytkownik::WidoczneWpisy(*lista), std::vector<std::string>{"stary"})
      << "a nested pair shows nothing yet";
  EXPECT_EQ(Uzytkownik::WidoczneWiersze(*widok),
            (std::vector<std::vector<std::string>>{{"stary", ""}}));
  EXPECT_EQ(lista->Items().Count(), 3) << "the entries themselves change at once";

  lista->Items().EndUpdate();
  widok->Items().EndUpdate();
  EXPECT_EQ(Uzytkownik::WidoczneWpisy(*lista), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(lista->ItemIndex(), -1);
  EXPECT_EQ(lista->Text(), "Nazwa");
  EXPECT_EQ(Uzytkownik::WidoczneWiersze(*widok),
            (std::vector<std::vector<std::string>>{{"a", "1"}, {"b", "1"}, {"c", "1"}}));
}

}  // namespace
