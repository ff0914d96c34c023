/*
 * Shows one page of a page control. A caption set while there is no page control is only stored,
 * and the tab gets it on insertion.
 */
#include "TTabSheet.h"

#include <QTabWidget>

#include "ControlWidget.h"
#include "QtText.h"
#include "TPageControl.h"

TTabSheet::TTabSheet(TComponent* owner)
    : TWinControl(owner, std::make_unique<ControlWidget>(new QWidget)) {}

void TTabSheet::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  if (TPageControl* pageControl = PageControl()) {
    auto* tabs = pageControl->Widget().As<QTabWidget>();
    tabs->setTabText(tabs->indexOf(Widget().widget), ToQString(caption_));
  }
}
