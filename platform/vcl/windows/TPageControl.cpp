/*
 * Shows tab sheets under a native tab control, which itself records the pages: each tab's lParam
 * holds the pointer to its page. InsertWidget and RemoveWidget add and delete the tabs, and PageAt
 * and IndexOf search them. Changes of selection, size, font or pages end in LayOutPages, which
 * sets the bounds and visibility of the pages. The pointers are plain ones, so a page must leave
 * through RemoveWidget before it is destroyed.
 */
#include "TPageControl.h"

#include "CommonControls.h"
#include "ControlWidget.h"
#include "Exceptions.h"
#include "SysUtils.h"
#include "TTabSheet.h"
#include "WideText.h"

namespace {

// The page whose tab is at the index; each tab keeps its page.
TTabSheet* PageAt(HWND tabs, int index) {
  TCITEMW item{};
  item.mask = TCIF_PARAM;
  if (!SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(index),
                    reinterpret_cast<LPARAM>(&item))) {
    return nullptr;
  }
  return reinterpret_cast<TTabSheet*>(item.lParam);
}

// Takes any control, since RemoveWidget also asks about controls that are not pages; those give
// -1.
int IndexOf(HWND tabs, const TControl& page) {
  const int count = TabCtrl_GetItemCount(tabs);
  for (int i = 0; i < count; ++i) {
    if (PageAt(tabs, i) == &page) {
      return i;
    }
  }
  return -1;
}

// Sizes every page to the area under the tabs and shows the chosen one only.
void LayOutPages(HWND tabs) {
  RECT area{};
  GetClientRect(tabs, &area);
  // With FALSE the message turns the window's rectangle into the display area that the tabs leave
  // free.
  SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  const int count = TabCtrl_GetItemCount(tabs);
  const int chosen = TabCtrl_GetCurSel(tabs);
  for (int i = 0; i < count; ++i) {
    TTabSheet* page = PageAt(tabs, i);
    page->SetBounds(area.left, area.top, area.right - area.left, area.bottom - area.top);
    // SW_SHOWNA shows the page without activating it. With no tab selected, chosen is -1 and all
    // pages are hidden.
    ShowWindow(page->Widget().handle, i == chosen ? SW_SHOWNA : SW_HIDE);
  }
}

// Hears the tab control's own resizes and font changes, which move the area under the tabs.
LRESULT CALLBACK TabsProcedure(HWND tabs, UINT message, WPARAM wParam, LPARAM lParam,
                               UINT_PTR /*id*/, DWORD_PTR /*data*/) {
  // The tab control handles the message first, so LayOutPages measures with the new size or font
  // already in force.
  const LRESULT result = DefSubclassProc(tabs, message, wParam, lParam);
  if (message == WM_SIZE || message == WM_SETFONT) {
    LayOutPages(tabs);
  }
  return result;
}

}  // namespace

TPageControl::TPageControl(TComponent* owner)
    : TWinControl(owner,
                  std::make_unique<ControlWidget>(
                      WC_TABCONTROLW, WS_TABSTOP | WS_CLIPCHILDREN | TCS_FOCUSONBUTTONDOWN)) {
  SetWindowSubclass(Widget().handle, TabsProcedure, 0, 0);
  Widget().notify = [this](NMHDR& header) -> LRESULT {
    // This notification comes after the selection has moved, so LayOutPages already reads the new
    // tab.
    if (header.code == TCN_SELCHANGE) {
      LayOutPages(Widget().handle);
    }
    return 0;
  };
}

TTabSheet* TPageControl::Pages(int index) const {
  // A negative index is stopped here; an index past the last tab makes PageAt return nullptr. Both
  // end in the index error.
  TTabSheet* page = index < 0 ? nullptr : PageAt(Widget().handle, index);
  if (page == nullptr) {
    RaiseIndexError("strony", index);
  }
  return page;
}

void TPageControl::SetActivePage(TTabSheet* page) {
  // A page of another parent is ignored: IndexOf would give -1 for it, which is no tab to select.
  if (page != nullptr && page->Parent() == this) {
    TabCtrl_SetCurSel(Widget().handle, IndexOf(Widget().handle, *page));
    // Selecting a tab by message sends no TCN_SELCHANGE, so the notify hook does not run and the
    // pages are laid out here.
    LayOutPages(Widget().handle);
  }
}

int TPageControl::ActivePageIndex() const {
  return TabCtrl_GetCurSel(Widget().handle);
}

void TPageControl::InsertWidget(TControl& control) {
  auto* page = dynamic_cast<TTabSheet*>(&control);
  if (page == nullptr) {
    TWinControl::InsertWidget(control);
    return;
  }
  // The base class shows the page's window; LayOutPages below hides it again unless its tab is the
  // selected one.
  TWinControl::InsertWidget(control);
  std::wstring caption = ToWide(page->Caption());
  TCITEMW item{};
  item.mask = TCIF_TEXT | TCIF_PARAM;
  item.pszText = caption.data();
  item.lParam = reinterpret_cast<LPARAM>(page);
  const int count = TabCtrl_GetItemCount(Widget().handle);
  SendMessageW(Widget().handle, TCM_INSERTITEMW, static_cast<WPARAM>(count),
               reinterpret_cast<LPARAM>(&item));
  if (TabCtrl_GetCurSel(Widget().handle) < 0) {
    TabCtrl_SetCurSel(Widget().handle, 0);
  }
  LayOutPages(Widget().handle);
}

void TPageControl::RemoveWidget(TControl& control) {
  const int index = IndexOf(Widget().handle, control);
  if (index >= 0) {
    // Read before the deletion, because deleting the selected tab loses the selection. If tab 1 of
    // three is selected and removed, tab 0 takes over.
    const bool chosen = TabCtrl_GetCurSel(Widget().handle) == index;
    TabCtrl_DeleteItem(Widget().handle, index);
    if (chosen && TabCtrl_GetItemCount(Widget().handle) > 0) {
      TabCtrl_SetCurSel(Widget().handle, 0);
    }
  }
  // The tab is gone by now, so LayOutPages no longer reaches the removed page and cannot show it
  // again.
  TWinControl::RemoveWidget(control);
  LayOutPages(Widget().handle);
}
