#include <gtest/gtest.h>

#include <QComboBox>
#include <QGuiApplication>
#include <QTimer>
#include <QTreeWidget>
#include <stdexcept>
#include <string>
#include <vector>

#include "ControlWidget.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "TApplication.h"
#include "TButton.h"
#include "TComboBox.h"
#include "TForm.h"
#include "TListView.h"
#include "Uzytkownik.h"

namespace {

// A bare form with the controls each test puts on it; message boxes are answered here.
class KontrolkiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->SetTitle("Tytuł");
    Application->SetMessageBoxSeam([this](const TApplication::MessageBoxCall& pytanie) {
      pytania_.push_back(pytanie);
      return IDOK;
    });
    Application->CreateForm(&okno_);
    okno_->SetBounds(0, 0, 300, 200);
  }

  void TearDown() override {
    delete okno_;
    Application->SetMessageBoxSeam(Uzytkownik::NieoczekiwanePytanie);
  }

  TForm* okno_ = nullptr;
  std::vector<TApplication::MessageBoxCall> pytania_;
};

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
  const auto kursor = [] {
    const QCursor* nadpisany = QGuiApplication::overrideCursor();
    return nadpisany == nullptr ? Qt::ArrowCursor : nadpisany->shape();
  };
  std::vector<Qt::CursorShape> widziane;
  Application->SetMessageBoxSeam([&](const TApplication::MessageBoxCall&) {
    widziane.push_back(kursor());
    return IDOK;
  });
  auto* przycisk = new TButton(okno_);
  przycisk->SetParent(okno_);
  przycisk->OnClick = [&] {
    widziane.push_back(kursor());
    throw EConvertError("Zła liczba.");
  };
  Uzytkownik::Pokaz(*okno_);
  Uzytkownik::Kliknij(*przycisk);
  EXPECT_EQ(widziane, (std::vector<Qt::CursorShape>{Qt::WaitCursor, Qt::ArrowCursor}));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(KontrolkiTest, AComboBoxReportsTheUsersChoicesAndNotTheCodes) {
  auto* lista = new TComboBox(okno_);
  lista->SetParent(okno_);
  lista->SetStyle(csDropDownList);
  int wybory = 0;
  lista->OnClick = [&] { ++wybory; };
  Uzytkownik::Pokaz(*okno_);

  lista->Items().Add("pierwszy");
  lista->Items().Add("drugi");
  EXPECT_EQ(lista->ItemIndex(), -1) << "Adding entries chooses none.";
  lista->SetItemIndex(1);
  EXPECT_EQ(lista->Text(), "drugi");
  lista->Items().Clear();
  EXPECT_EQ(lista->ItemIndex(), -1);
  EXPECT_EQ(wybory, 0);

  lista->Items().Add("pierwszy");
  lista->Items().Add("drugi");
  Uzytkownik::Wybierz(*lista, 1);
  EXPECT_EQ(wybory, 1);
  EXPECT_EQ(lista->ItemIndex(), 1);
  // Choosing the same entry again is a choice as well.
  Uzytkownik::Wybierz(*lista, 1);
  EXPECT_EQ(wybory, 2);
  EXPECT_THROW(lista->SetItemIndex(2), EStringListError);
}

TEST_F(KontrolkiTest, AnEditableComboBoxKeepsItsTextWhileItsEntriesChange) {
  auto* lista = new TComboBox(okno_);
  lista->SetParent(okno_);
  lista->SetText("Nazwa");
  lista->Items().Add("wpis");
  EXPECT_EQ(lista->Text(), "Nazwa");
  lista->Items().Clear();
  EXPECT_EQ(lista->Text(), "Nazwa");
}

// A run of changes between BeginUpdate and EndUpdate reaches the widget once, at the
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
  auto* pole = lista->Widget().As<QComboBox>();
  auto* drzewo = widok->Widget().As<QTreeWidget>();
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
  EXPECT_EQ(pole->count(), 1) << "a nested pair shows nothing yet";
  EXPECT_EQ(drzewo->topLevelItemCount(), 1);
  EXPECT_EQ(lista->Items().Count(), 3) << "the entries themselves change at once";

  lista->Items().EndUpdate();
  widok->Items().EndUpdate();
  ASSERT_EQ(pole->count(), 3);
  EXPECT_EQ(pole->itemText(2), "c");
  EXPECT_EQ(lista->ItemIndex(), -1);
  EXPECT_EQ(lista->Text(), "Nazwa");
  ASSERT_EQ(drzewo->topLevelItemCount(), 3);
  EXPECT_EQ(drzewo->topLevelItem(1)->text(0), "b");
  EXPECT_EQ(drzewo->topLevelItem(1)->text(1), "1");
}

TEST(Aplikacja, ClosingTheMainFormEndsRunWhichDestroysTheForms) {
  TForm* glowne = nullptr;
  Application->CreateForm(&glowne);
  ASSERT_EQ(Application->MainForm(), glowne);
  bool zniszczone = false;
  glowne->OnDestroy = [&] { zniszczone = true; };
  // The user closes the window once the loop runs.
  QTimer::singleShot(0, [glowne] { glowne->Widget().widget->close(); });
  Application->Run();
  EXPECT_TRUE(zniszczone);
  EXPECT_EQ(Application->MainForm(), nullptr);
  EXPECT_EQ(Application->ComponentCount(), 0);
}

}  // namespace
