#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "Dialogs.h"
#include "KontrolkiTest.h"
#include "TApplication.h"
#include "TButton.h"
#include "TComboBox.h"
#include "TForm.h"
#include "TListView.h"
#include "Uzytkownik.h"
#include "qt/ControlWidget.h"

// What only the Qt toolkit has to show: its own message box, the list's highlight, the
// shortened display of long values, the end of its event loop.

namespace {

// The user's answer through the real box: its buttons, captions, order and look as the
// user sees them, and the answer of the button the user clicks or of closing the box.
TEST_F(KontrolkiTest, TheMessageBoxAnswersWithTheButtonTheUserChooses) {
  struct Przypadek {
    const char* nazwa;
    int flagi;
    QMessageBox::Icon ikona;
    QStringList przyciski;
    // The caption of the button to click; none: the user closes the box with Escape.
    QString wybor;
    int odpowiedz;
  };
  const QStringList takNie = {"&Tak", "&Nie"};
  const QStringList takNieAnuluj = {"&Tak", "&Nie", "Anuluj"};
  const QStringList okAnuluj = {"OK", "Anuluj"};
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
  Application->SetMessageBoxSeam({});
  okno_->SetFont({"MS Sans Serif", 11});
  Uzytkownik::Pokaz(*okno_);
  const QFont czcionkaOkna = okno_->Widget().widget->font();
  for (const Przypadek& przypadek : przypadki) {
    SCOPED_TRACE(przypadek.nazwa);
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
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* znalezione = qobject_cast<QMessageBox*>(widget);
            znalezione && widget->isVisible()) {
          okienko = znalezione;
        }
      }
      ASSERT_NE(okienko, nullptr);
      widziane.tytul = okienko->windowTitle();
      widziane.tekst = okienko->text();
      widziane.czcionka = okienko->font().toString().toStdString();
      widziane.ikona = okienko->icon();
      QList<QAbstractButton*> przyciski = okienko->buttons();
      std::sort(przyciski.begin(), przyciski.end(),
                [](QAbstractButton* a, QAbstractButton* b) { return a->x() < b->x(); });
      QAbstractButton* wybrany = nullptr;
      for (QAbstractButton* przycisk : przyciski) {
        widziane.przyciski.append(przycisk->text());
        widziane.ikonyNaPrzyciskach |= !przycisk->icon().isNull();
        if (przycisk->text() == przypadek.wybor) {
          wybrany = przycisk;
        }
      }
      // The row of buttons stands in the middle of the box.
      const QPoint lewy = przyciski.front()->mapTo(okienko, QPoint(0, 0));
      const QPoint prawy = przyciski.back()->mapTo(okienko, QPoint(przyciski.back()->width(), 0));
      widziane.przesuniecieOdSrodka = (lewy.x() + prawy.x()) / 2 - okienko->width() / 2;
      if (wybrany != nullptr) {
        QTest::mouseClick(wybrany, Qt::LeftButton);
      } else {
        QTest::keyClick(okienko, Qt::Key_Escape);
      }
    });
    const int odpowiedz = Application->MessageBox("Usunąć „Praca”?", "Potwierdź", przypadek.flagi);
    EXPECT_EQ(odpowiedz, przypadek.odpowiedz);
    EXPECT_EQ(widziane.tytul, "Potwierdź");
    EXPECT_EQ(widziane.tekst, "Usunąć „Praca”?");
    EXPECT_EQ(widziane.ikona, przypadek.ikona);
    EXPECT_EQ(widziane.przyciski, przypadek.przyciski);
    EXPECT_FALSE(widziane.ikonyNaPrzyciskach);
    EXPECT_EQ(widziane.czcionka, czcionkaOkna.toString().toStdString())
        << "the box speaks in the form's font";
    EXPECT_LE(std::abs(widziane.przesuniecieOdSrodka), 1);
  }
}

// The keyboard's focus on a list shows as a highlighted row: reaching a list with Tab
// highlights its current row, or its first.
// Past a few thousand characters the widgets show a value's beginning and "…", so that
// laying it out takes no time; the value itself, read back, stays whole, edited or not.
TEST_F(KontrolkiTest, ALongValueIsShownShortenedAndReadBackWhole) {
  const std::string dluga = std::string(9999, 'a') + "ą";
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
  lista->SetStyle(csDropDownList);
  EXPECT_EQ(lista->Text(), dluga);

  auto* widok = new TListView(okno_);
  widok->SetParent(okno_);
  widok->Columns().Add()->SetCaption("Adres");
  TListItem* wiersz = widok->Items().Add();
  wiersz->SetCaption(dluga);
  QTreeWidgetItem* pokazany = widok->Widget().As<QTreeWidget>()->topLevelItem(0);
  EXPECT_TRUE(skrocona(pokazany->text(0)));
  pokazany->setText(0, pokazany->text(0));
  EXPECT_EQ(wiersz->Caption(), dluga) << "an edit that changed nothing";
  pokazany->setText(0, "nowy");
  EXPECT_EQ(wiersz->Caption(), "nowy");
}

TEST_F(KontrolkiTest, TabbingIntoAListHighlightsARow) {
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
  drzewo->setCurrentItem(drzewo->topLevelItem(1), 0, QItemSelectionModel::NoUpdate);
  Uzytkownik::Tab(*okno_);
  ASSERT_EQ(drzewo->selectedItems().size(), 1);
  EXPECT_EQ(drzewo->selectedItems().front(), drzewo->topLevelItem(1));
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
