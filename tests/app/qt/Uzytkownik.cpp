/*
 * Turns the steps of a test into Qt events on the real widgets and reads back what those widgets
 * show. The actions that need a visible or editable widget assert it first, so a test cannot do
 * what a user could not. A failed assertion leaves the helper but not the test that called it.
 * Showing a form and choosing an entry also process the waiting events, so their effects are in
 * place on return.
 */
#include "Uzytkownik.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "Dialogs.h"
#include "qt/ControlWidget.h"
#include "qt/QtText.h"

namespace Uzytkownik {

void Pokaz(TForm& okno) {
  okno.Show();
  QWidget* widget = okno.Widget().widget;
  widget->activateWindow();
  // Clicks and focus need a window that is really up. The events processed next let the layout and
  // the focus settle.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
  QCoreApplication::processEvents();
}

void Kliknij(TButton& przycisk) {
  auto* widget = przycisk.Widget().As<QPushButton>();
  ASSERT_TRUE(widget->isVisible()) << przycisk.Name() << " is hidden: the user cannot click it.";
  QTest::mouseClick(widget, Qt::LeftButton);
}

void Wybierz(TComboBox& lista, int indeks) {
  auto* widget = lista.Widget().As<QComboBox>();
  ASSERT_TRUE(widget->isVisible()) << lista.Name() << " is hidden: the user cannot choose.";
  widget->showPopup();
  QAbstractItemView* view = widget->view();
  // The open list is a window of its own and has to be up before its entries have places to click.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
  // An index outside the list gives an invalid rectangle, which the next check reports.
  const QRect entry = view->visualRect(view->model()->index(indeks, 0));
  ASSERT_TRUE(entry.isValid()) << "No entry " << indeks << " in " << lista.Name() << ".";
  // visualRect counts from the viewport, so the click goes there and not to the view.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, entry.center());
  QCoreApplication::processEvents();
}

void Wpisz(TComboBox& lista, const std::string& tekst) {
  auto* widget = lista.Widget().As<QComboBox>();
  ASSERT_NE(widget->lineEdit(), nullptr) << lista.Name() << " takes no typing.";
  QLineEdit* pole = widget->lineEdit();
  // Selecting and deleting first makes the typing replace the old text; an empty tekst leaves the
  // field empty.
  pole->selectAll();
  QTest::keyClick(pole, Qt::Key_Delete);
  // One key event per character, carrying its text: the test library's own typing knows
  // ASCII only.
  for (const QChar znak : ToQString(tekst)) {
    // The key code is 0 and the character travels as the event's text. A character of two UTF-16
    // units comes as two presses.
    QKeyEvent nacisniecie(QEvent::KeyPress, 0, Qt::NoModifier, QString(znak));
    QKeyEvent puszczenie(QEvent::KeyRelease, 0, Qt::NoModifier, QString(znak));
    QCoreApplication::sendEvent(pole, &nacisniecie);
    QCoreApplication::sendEvent(pole, &puszczenie);
  }
}

int NieoczekiwanePytanie(const TApplication::MessageBoxCall& pytanie) {
  ADD_FAILURE() << "Unexpected message box \"" << pytanie.Caption << "\": " << pytanie.Text;
  return IDCANCEL;
}

void Tab(TForm& okno) {
  QWidget* focus = QApplication::focusWidget();
  // With nothing focused the key goes to the form's own window.
  QTest::keyClick(focus != nullptr ? focus : okno.Widget().widget.data(), Qt::Key_Tab);
}

bool KursorZajetosci() {
  const QCursor* nadpisany = QGuiApplication::overrideCursor();
  return nadpisany != nullptr && nadpisany->shape() == Qt::WaitCursor;
}

std::vector<std::string> WidoczneWpisy(const TComboBox& lista) {
  auto* widget = lista.Widget().As<QComboBox>();
  std::vector<std::string> wpisy;
  for (int i = 0; i < widget->count(); ++i) {
    wpisy.push_back(widget->itemText(i).toStdString());
  }
  return wpisy;
}

std::string WidocznyTekst(const TComboBox& lista) {
  return lista.Widget().As<QComboBox>()->currentText().toStdString();
}

std::vector<std::vector<std::string>> WidoczneWiersze(const TListView& widok) {
  auto* drzewo = widok.Widget().As<QTreeWidget>();
  std::vector<std::vector<std::string>> wiersze;
  for (int i = 0; i < drzewo->topLevelItemCount(); ++i) {
    // The reference stays good because no further row is added until this one is filled.
    std::vector<std::string>& wiersz = wiersze.emplace_back();
    for (int kolumna = 0; kolumna < drzewo->columnCount(); ++kolumna) {
      wiersz.push_back(drzewo->topLevelItem(i)->text(kolumna).toStdString());
    }
  }
  return wiersze;
}

int DpiEkranu() {
  // The layer places Qt's widgets in the design's pixels, whatever the screen.
  return 96;
}

}  // namespace Uzytkownik
