/*
 * Shows tab sheets as the pages of a QTabWidget. Inserting a sheet adds a tab named by its
 * caption, and page lookups go by the widget that the tab widget holds at an index.
 */
#include "TPageControl.h"

#include <QTabWidget>

#include "ControlWidget.h"
#include "Exceptions.h"
#include "QtText.h"
#include "SysUtils.h"
#include "TTabSheet.h"

TPageControl::TPageControl(TComponent* owner)
    : TWinControl(owner, std::make_unique<ControlWidget>(new QTabWidget)) {}

TTabSheet* TPageControl::Pages(int index) const {
  // An index out of range gives null and so ends in the index error below.
  const QWidget* page = Widget().As<QTabWidget>()->widget(index);
  if (page != nullptr) {
    for (int i = 0; i < ControlCount(); ++i) {
      if (Controls(i)->Widget().widget == page) {
        return dynamic_cast<TTabSheet*>(Controls(i));
      }
    }
  }
  RaiseIndexError("strony", index);
}

void TPageControl::SetActivePage(TTabSheet* page) {
  // Null and a sheet of another parent are ignored without an error.
  if (page != nullptr && page->Parent() == this) {
    Widget().As<QTabWidget>()->setCurrentWidget(page->Widget().widget);
  }
}

int TPageControl::ActivePageIndex() const {
  return Widget().As<QTabWidget>()->currentIndex();
}

void TPageControl::InsertWidget(TControl& control) {
  if (auto* page = dynamic_cast<TTabSheet*>(&control)) {
    Widget().As<QTabWidget>()->addTab(page->Widget().widget, ToQString(page->Caption()));
  } else {
    TWinControl::InsertWidget(control);
  }
}

void TPageControl::RemoveWidget(TControl& control) {
  auto* tabs = Widget().As<QTabWidget>();
  const int index = tabs->indexOf(control.Widget().widget);
  // removeTab does not delete the page's widget; the base class then hides and detaches it.
  if (index >= 0) {
    tabs->removeTab(index);
  }
  TWinControl::RemoveWidget(control);
}
