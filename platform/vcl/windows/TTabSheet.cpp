/*
 * Acts as one page of a tab control and keeps that page's caption. SetCaption stores the text and
 * finds the page's tab by the pointer in its lParam.
 */
#include "TTabSheet.h"

#include "CommonControls.h"
#include "ControlWidget.h"
#include "TPageControl.h"
#include "WideText.h"

TTabSheet::TTabSheet(TComponent* owner)
    : TWinControl(
          owner, std::make_unique<ControlWidget>(ControlWidget::kContainerClass, WS_CLIPCHILDREN)) {
}

void TTabSheet::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  TPageControl* pageControl = PageControl();
  // The stored caption is enough here: TPageControl::InsertWidget reads it when it makes the tab.
  if (pageControl == nullptr) {
    return;
  }
  HWND tabs = pageControl->Widget().handle;
  const int count = TabCtrl_GetItemCount(tabs);
  for (int i = 0; i < count; ++i) {
    TCITEMW item{};
    item.mask = TCIF_PARAM;
    if (SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)) &&
        item.lParam == reinterpret_cast<LPARAM>(this)) {
      std::wstring text = ToWide(caption_);
      // The mask now names the text alone, so the lParam that ties the tab to its page stays
      // untouched.
      item.mask = TCIF_TEXT;
      item.pszText = text.data();
      SendMessageW(tabs, TCM_SETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
  }
}
