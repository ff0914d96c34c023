/*
 * Puts the program's control classes on real Qt widgets and checks both sides of each one: what
 * the object reports and what the widget under it shows. The fixture makes a new form for each of
 * its tests and catches message boxes in a seam that records them. The tests act through the
 * Uzytkownik helpers where a user's action matters and call the controls directly where a change
 * made by code matters. Two tests replace the seam, one to watch the cursor and one to let the
 * real box open. The last test stays outside the fixture because the application's own loop
 * destroys its form.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "Dialogs.h"
#include "Exceptions.h"
#include "TApplication.h"
#include "TButton.h"
#include "TComboBox.h"
#include "TForm.h"
#include "TListView.h"
#include "Uzytkownik.h"
#include "qt/ControlWidget.h"

namespace {

// A bare form with the controls each test puts on it; message boxes are answered here.
class KontrolkiTest : public ::testing::Test {
 protected:
  // The seam goes in before the form exists, so a box raised while the form is being made is
  // recorded too. The title is set because the error boxes are expected to carry it as their
  // caption.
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
    // The seam from SetUp holds this fixture's address and Application outlives the fixture, so it
    // has to be replaced here.
    Application->SetMessageBoxSeam(Uzytkownik::NieoczekiwanePytanie);
  }

  TForm* okno_ = nullptr;
  // The calls in the order they came. A test that runs several cases clears it between them.
  std::vector<TApplication::MessageBoxCall> pytania_;
};

TEST_F(KontrolkiTest, AnErrorInAHandlerIsShownOnceAndTheNextClickRunsAgain) {
  struct Przypadek {
    const char* nazwa;
    // Throws when called. The cases share no exception type, so each brings its own throw as a
    // function.
    std::function<void()> blad;
    std::string komunikat;
  };
  // The cases differ in how much can be learnt from what was thrown: the first two carry a text to
  // show, while a thrown int carries none and gets a fixed message.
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
    // Assigned anew for each case, because it refers to the counter and the case of this pass.
    przycisk->OnClick = [&] {
      // Counted before the throw, so a run that ends in an error still counts.
      ++klikniecia;
      przypadek.blad();
    };
    // Both ways to the handler are taken, a real mouse click and a call from code. The second also
    // shows that the first error left the button working.
    Uzytkownik::Kliknij(*przycisk);
    przycisk->Click();
    EXPECT_EQ(klikniecia, 2);
    // One box for each of the two clicks: an error shown twice would give more, a swallowed one
    // fewer.
    ASSERT_EQ(pytania_.size(), 2u);
    for (const TApplication::MessageBoxCall& pytanie : pytania_) {
      EXPECT_EQ(pytanie.Text, przypadek.komunikat);
      EXPECT_EQ(pytanie.Caption, "Tytuł");
      EXPECT_EQ(pytanie.Flags, MB_OK | MB_ICONERROR);
    }
    // Without this the second case would find four calls instead of two.
    pytania_.clear();
  }
}

// A handler may wait on browsers for seconds: the busy cursor shows meanwhile, and is
// gone before its error is shown and after it ends.
TEST_F(KontrolkiTest, TheBusyCursorShowsWhileAHandlerRunsAndNotOverItsError) {
  // Qt gives null when no override cursor is set. That is read as the arrow, so both moments below
  // compare as plain shapes.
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
    // The handler records first and its throw then leads to the box, which records second, so the
    // order in the vector tells the two moments apart.
    widziane.push_back(kursor());
    throw EConvertError("Zła liczba.");
  };
  Uzytkownik::Pokaz(*okno_);
  Uzytkownik::Kliknij(*przycisk);
  EXPECT_EQ(widziane, (std::vector<Qt::CursorShape>{Qt::WaitCursor, Qt::ArrowCursor}));
  // Null and not just an arrow: an override set without a matching restore would still be there.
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
  // Adding, selecting by code and clearing have all happened by now, and none of them may count as
  // the user's choice.
  EXPECT_EQ(wybory, 0);

  lista->Items().Add("pierwszy");
  lista->Items().Add("drugi");
  Uzytkownik::Wybierz(*lista, 1);
  EXPECT_EQ(wybory, 1);
  EXPECT_EQ(lista->ItemIndex(), 1);
  // Choosing the same entry again is a choice as well.
  Uzytkownik::Wybierz(*lista, 1);
  EXPECT_EQ(wybory, 2);
  // With two entries the valid indices are 0 and 1, so 2 is the first one past the end and has to
  // throw.
  EXPECT_THROW(lista->SetItemIndex(2), EStringListError);
}

TEST_F(KontrolkiTest, AnEditableComboBoxKeepsItsTextWhileItsEntriesChange) {
  auto* lista = new TComboBox(okno_);
  lista->SetParent(okno_);
  // No style is set, so this relies on a new combo box being editable. The text matches no entry
  // and so cannot come from the list.
  lista->SetText("Nazwa");
  // A plain QComboBox makes the first entry added to an empty list current, which would put "wpis"
  // in the field.
  lista->Items().Add("wpis");
  EXPECT_EQ(lista->Text(), "Nazwa");
  lista->Items().Clear();
  EXPECT_EQ(lista->Text(), "Nazwa");
}

// Past a few thousand characters the widgets show a value's beginning and "…", so that
// laying it out takes no time; the value itself, read back, stays whole, edited or not.
TEST_F(KontrolkiTest, ALongValueIsShownShortenedAndReadBackWhole) {
  // 10000 characters but 10001 bytes, as the last one takes two in UTF-8. Being different from the
  // rest, it shows that the value was read back to its very end.
  const std::string dluga = std::string(9999, 'a') + "ą";
  // True for a text under 5000 bytes that ends in "…" and otherwise begins dluga. The mark is
  // three bytes long, so "aaa…" has six and the first three are compared. The ending is tested
  // before the subtraction, which therefore cannot go below zero.
  const auto skrocona = [&dluga](const QString& pokazana) {
    const std::string tekst = pokazana.toStdString();
    return tekst.size() < 5000 && tekst.ends_with("…") &&
           dluga.starts_with(tekst.substr(0, tekst.size() - std::string("…").size()));
  };
  auto* lista = new TComboBox(okno_);
  lista->SetParent(okno_);
  lista->Items().Add(dluga);
  lista->SetItemIndex(0);
  EXPECT_TRUE(skrocona(lista->Widget().As<QComboBox>()->itemText(0)));
  EXPECT_EQ(lista->Text(), dluga);
  // The style changes with the entry already chosen: the choice has to survive, and the whole
  // value with it, not its shortened form.
  lista->SetStyle(csDropDownList);
  EXPECT_EQ(lista->Text(), dluga);

  auto* widok = new TListView(okno_);
  widok->SetParent(okno_);
  widok->Columns().Add()->SetCaption("Adres");
  TListItem* wiersz = widok->Items().Add();
  wiersz->SetCaption(dluga);
  QTreeWidgetItem* pokazany = widok->Widget().As<QTreeWidget>()->topLevelItem(0);
  EXPECT_TRUE(skrocona(pokazany->text(0)));
  // Writes the shortened text back, as confirming an edit without typing would. The caption must
  // not take it over.
  pokazany->setText(0, pokazany->text(0));
  EXPECT_EQ(wiersz->Caption(), dluga) << "an edit that changed nothing";
  pokazany->setText(0, "nowy");
  EXPECT_EQ(wiersz->Caption(), "nowy");
}

// A run of changes between BeginUpdate and EndUpdate reaches the widget once, at the
// end, as the same entries and rows one by one would have given.
TEST_F(KontrolkiTest, ChangesBetweenBeginAndEndUpdateAreShownAtOnce) {
  auto* lista = new TComboBox(okno_);
  lista->SetParent(okno_);
  lista->SetText("Nazwa");
  auto* widok = new TListView(okno_);
  widok->SetParent(okno_);
  // Two columns, because a row's caption stands in column 0 and its first sub-item in column 1.
  for (const char* naglowek : {"Adres", "x"}) {
    widok->Columns().Add()->SetCaption(naglowek);
  }
  // The widgets are read directly, since the objects already report the new entries while the
  // update is open.
  auto* pole = lista->Widget().As<QComboBox>();
  auto* drzewo = widok->Widget().As<QTreeWidget>();
  // One old entry in each widget makes the counts below telling: 1 means still the old content, 0
  // would mean the clearing got through, 3 the new entries.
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
  // This inner pair closes while the outer one is still open, so its EndUpdate must not show
  // anything.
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
  // Stops here on a wrong count, because topLevelItem(1) is null when there is no such row.
  ASSERT_EQ(drzewo->topLevelItemCount(), 3);
  EXPECT_EQ(drzewo->topLevelItem(1)->text(0), "b");
  EXPECT_EQ(drzewo->topLevelItem(1)->text(1), "1");
}

// The user's answer through the real box: its buttons, captions, order and look as the
// user sees them, and the answer of the button the user clicks or of closing the box.
TEST_F(KontrolkiTest, TheMessageBoxAnswersWithTheButtonTheUserChooses) {
  struct Przypadek {
    const char* nazwa;
    int flagi;
    QMessageBox::Icon ikona;
    // The captions expected from left to right.
    QStringList przyciski;
    // The caption of the button to click; none: the user closes the box with Escape.
    QString wybor;
    int odpowiedz;
  };
  // The ampersand marks the shortcut letter and is part of what text() returns, so it is compared
  // too.
  const QStringList takNie = {"&Tak", "&Nie"};
  const QStringList takNieAnuluj = {"&Tak", "&Nie", "Anuluj"};
  const QStringList okAnuluj = {"OK", "Anuluj"};
  // The cases with an empty choice show what closing gives: IDOK where OK is the sole button, IDNO
  // for Tak and Nie, IDCANCEL wherever there is an Anuluj.
  const Przypadek przypadki[] = {
      {"an error, OK", MB_OK | MB_ICONERROR, QMessageBox::Critical, {"OK"}, "OK", IDOK},
      {"an error, closed", MB_OK | MB_ICONERROR, QMessageBox::Critical, {"OK"}, "", IDOK},
      {"a warning, Tak", MB_YESNO | MB_ICONWARNING, QMessageBox::Warning, takNie, "&Tak", IDYES},
      {"a warning, Nie", MB_YESNO | MB_ICONWARNING, QMessageBox::Warning, takNie, "&Nie", IDNO},
      {"a warning, closed", MB_YESNO | MB_ICONWARNING, QMessageBox::Warning, takNie, "", IDNO},
      {"a question, Tak", MB_YESNOCANCEL | MB_ICONQUESTION, QMessageBox::Question, takNieAnuluj,
       "&Tak", IDYES},
      {"a question, Nie", MB_YESNOCANCEL | MB_ICONQUESTION, QMessageBox::Question, takNieAnuluj,
       "&Nie", IDNO},
      {"a question, Anuluj", MB_YESNOCANCEL | MB_ICONQUESTION, QMessageBox::Question, takNieAnuluj,
       "Anuluj", IDCANCEL},
      {"a question, closed", MB_YESNOCANCEL | MB_ICONQUESTION, QMessageBox::Question, takNieAnuluj,
       "", IDCANCEL},
      {"information, OK", MB_OKCANCEL | MB_ICONINFORMATION, QMessageBox::Information, okAnuluj,
       "OK", IDOK},
      {"information, Anuluj", MB_OKCANCEL | MB_ICONINFORMATION, QMessageBox::Information, okAnuluj,
       "Anuluj", IDCANCEL},
      {"no icon, closed", MB_OKCANCEL, QMessageBox::NoIcon, okAnuluj, "", IDCANCEL},
  };
  // With the recording seam in place no box would open; an empty one lets the real box through.
  Application->SetMessageBoxSeam({});
  okno_->SetFont({"MS Sans Serif", 11});
  Uzytkownik::Pokaz(*okno_);
  // Taken from the shown widget, so the box is compared with the font the form really has and not
  // with the name and size asked for.
  const QFont czcionkaOkna = okno_->Widget().widget->font();
  for (const Przypadek& przypadek : przypadki) {
    SCOPED_TRACE(przypadek.nazwa);
    // Filled while the box is open and checked after it has closed. Being local to the pass, it
    // keeps nothing from the case before.
    struct Widziane {
      QString tytul, tekst;
      std::string czcionka;
      QMessageBox::Icon ikona = QMessageBox::NoIcon;
      QStringList przyciski;
      bool ikonyNaPrzyciskach = false;
      int przesuniecieOdSrodka = 0;
    } widziane;
    // The user, once the box is up: looks at it, then answers.
    QTimer::singleShot(0, [&] {
      QMessageBox* okienko = nullptr;
      // MessageBox does not hand out its box, so it is looked for among the top-level widgets.
      // Hidden ones are passed over.
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* znalezione = qobject_cast<QMessageBox*>(widget);
            znalezione && widget->isVisible()) {
          okienko = znalezione;
        }
      }
      // A failure here leaves the lambda and not the test.
      ASSERT_NE(okienko, nullptr);
      widziane.tytul = okienko->windowTitle();
      widziane.tekst = okienko->text();
      widziane.czcionka = okienko->font().toString().toStdString();
      widziane.ikona = okienko->icon();
      QList<QAbstractButton*> przyciski = okienko->buttons();
      // buttons() promises no order on the screen, so they are sorted by position to compare what
      // the user sees from left to right.
      std::sort(przyciski.begin(), przyciski.end(),
                [](QAbstractButton* a, QAbstractButton* b) { return a->x() < b->x(); });
      QAbstractButton* wybrany = nullptr;
      for (QAbstractButton* przycisk : przyciski) {
        widziane.przyciski.append(przycisk->text());
        widziane.ikonyNaPrzyciskach |= !przycisk->icon().isNull();
        // An empty choice matches no caption, which leaves wybrany null and leads to Escape below.
        if (przycisk->text() == przypadek.wybor) {
          wybrany = przycisk;
        }
      }
      // The row of buttons stands in the middle of the box.
      const QPoint lewy = przyciski.front()->mapTo(okienko, QPoint(0, 0));
      const QPoint prawy = przyciski.back()->mapTo(okienko, QPoint(przyciski.back()->width(), 0));
      // The middle of the row less the middle of the box: buttons from 60 to 240 in a box 300 wide
      // give 150 - 150 = 0.
      widziane.przesuniecieOdSrodka = (lewy.x() + prawy.x()) / 2 - okienko->width() / 2;
      if (wybrany != nullptr) {
        QTest::mouseClick(wybrany, Qt::LeftButton);
      } else {
        QTest::keyClick(okienko, Qt::Key_Escape);
      }
    });
    // Does not return until the box is answered. The timer is set beforehand because it fires
    // inside the box's own event loop; set afterwards, it would come too late and the test would
    // hang.
    const int odpowiedz = Application->MessageBox("Usunąć „Praca”?", "Potwierdź", przypadek.flagi);
    EXPECT_EQ(odpowiedz, przypadek.odpowiedz);
    EXPECT_EQ(widziane.tytul, "Potwierdź");
    EXPECT_EQ(widziane.tekst, "Usunąć „Praca”?");
    EXPECT_EQ(widziane.ikona, przypadek.ikona);
    EXPECT_EQ(widziane.przyciski, przypadek.przyciski);
    EXPECT_FALSE(widziane.ikonyNaPrzyciskach);
    EXPECT_EQ(widziane.czcionka, czcionkaOkna.toString().toStdString())
        << "the box speaks in the form's font";
    // Whole pixels cannot always be halved: a row from 59 to 240 in a box 300 wide gives 149 - 150
    // = -1 and still counts as centred.
    EXPECT_LE(std::abs(widziane.przesuniecieOdSrodka), 1);
  }
}

// The keyboard's focus on a list shows as a highlighted row: reaching a list with Tab
// highlights its current row, or its first.
TEST_F(KontrolkiTest, TabbingIntoAListHighlightsARow) {
  // Made before the list, so that Tab goes from the button to the list.
  auto* przycisk = new TButton(okno_);
  przycisk->SetParent(okno_);
  auto* widok = new TListView(okno_);
  widok->SetParent(okno_);
  widok->SetRowSelect(true);
  widok->Columns().Add()->SetCaption("Adres");
  for (const char* adres : {"http://a.example/", "http://b.example/"}) {
    widok->Items().Add()->SetCaption(adres);
  }
  auto* drzewo = widok->Widget().As<QTreeWidget>();
  Uzytkownik::Pokaz(*okno_);
  przycisk->Widget().widget->setFocus();
  EXPECT_TRUE(drzewo->selectedItems().isEmpty());

  Uzytkownik::Tab(*okno_);
  ASSERT_TRUE(drzewo->hasFocus());
  ASSERT_EQ(drzewo->selectedItems().size(), 1);
  EXPECT_EQ(drzewo->selectedItems().front(), drzewo->topLevelItem(0));

  // Back again, with the second row current: that row is the one highlighted.
  przycisk->Widget().widget->setFocus();
  drzewo->clearSelection();
  // NoUpdate moves the current row without selecting it, so a highlight found afterwards comes
  // from the focus arriving.
  drzewo->setCurrentItem(drzewo->topLevelItem(1), 0, QItemSelectionModel::NoUpdate);
  Uzytkownik::Tab(*okno_);
  ASSERT_EQ(drzewo->selectedItems().size(), 1);
  EXPECT_EQ(drzewo->selectedItems().front(), drzewo->topLevelItem(1));
}

TEST(Aplikacja, ClosingTheMainFormEndsRunWhichDestroysTheForms) {
  TForm* glowne = nullptr;
  Application->CreateForm(&glowne);
  // Run is to end when this form closes, so the test first makes sure that it is the main one.
  ASSERT_EQ(Application->MainForm(), glowne);
  bool zniszczone = false;
  // A flag, because glowne points to a destroyed form once Run has returned.
  glowne->OnDestroy = [&] { zniszczone = true; };
  // The user closes the window once the loop runs.
  QTimer::singleShot(0, [glowne] { glowne->Widget().widget->close(); });
  Application->Run();
  EXPECT_TRUE(zniszczone);
  EXPECT_EQ(Application->MainForm(), nullptr);
  EXPECT_EQ(Application->ComponentCount(), 0);
}

}  // namespace
