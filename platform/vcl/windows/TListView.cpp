/*
 * Drives a native report-mode list view from the column and item collections held beside it.
 * ColumnsChanged, ItemAdded, ItemChanged, ItemsReplaced and ItemsCleared carry the state of those
 * collections to the window as list-view messages. The one path back is a finished label edit,
 * which the notify hook writes into the item's caption. Rows and items are matched by index alone,
 * so both sides must keep the same order.
 */
#include "TListView.h"

#include "CommonControls.h"
#include "ControlWidget.h"
#include "ShortText.h"
#include "WideText.h"

namespace {

int FormatOf(TAlignment alignment) {
  switch (alignment) {
    case taRightJustify:
      return LVCFMT_RIGHT;
    case taCenter:
      return LVCFMT_CENTER;
    case taLeftJustify:
      break;
  }
  return LVCFMT_LEFT;
}

// Sets one style bit of the window on or off.
void SetStyleBit(HWND window, LONG_PTR bit, bool on) {
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  SetWindowLongPtrW(window, GWL_STYLE, on ? style | bit : style & ~bit);
}

void SetText(HWND list, int row, int column, const std::string& text) {
  // LVITEMW takes a pointer to writable text, so the converted string needs a named buffer that
  // lives until SendMessageW returns.
  std::wstring wide = ToWide(ShortText(text));
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = wide.data();
  SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// Puts the item's caption and sub-items into its row, one per column.
void ShowItem(HWND list, const TListItem& item, int columns) {
  for (int column = 0; column < columns; ++column) {
    // Column 0 is the caption, so the sub-items are shifted by one: column 3 shows Strings(2). An
    // item with only two sub-items gets an empty text there, which also wipes whatever the cell
    // showed before.
    const int subItem = column - 1;
    static const std::string kNone;
    const std::string& text = column == 0                         ? item.Caption()
                              : subItem < item.SubItems().Count() ? item.SubItems().Strings(subItem)
                                                                  : kNone;
    SetText(list, item.Index(), column, text);
  }
}

// With no mask bits set only the position counts, so the row starts empty and gets its texts
// through SetText.
void AddRow(HWND list, int row) {
  LVITEMW item{};
  item.iItem = row;
  SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

}  // namespace

TListView::TListView(TComponent* owner)
    : TWinControl(owner,
                  std::make_unique<ControlWidget>(
                      WC_LISTVIEWW, WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                      WS_EX_CLIENTEDGE)),
      columns_(*this),
      items_(*this) {
  Widget().notify = [this](NMHDR& header) -> LRESULT {
    if (header.code != LVN_ENDLABELEDITW) {
      return 0;
    }
    const auto& edit = reinterpret_cast<const NMLVDISPINFOW&>(header);
    // No text: the user gave up the edit.
    if (readOnly_ || edit.item.pszText == nullptr || edit.item.iItem < 0 ||
        edit.item.iItem >= items_.Count()) {
      // FALSE makes the list view drop the edited text and keep the old label.
      return FALSE;
    }
    // A long caption is shown shortened; left as shown, it stays whole.
    std::string& caption = items_.Item(edit.item.iItem)->caption_;
    if (std::string edited = FromWide(edit.item.pszText); edited != ShortText(caption)) {
      caption = std::move(edited);
    }
    // TRUE lets the list view keep the edited text in the cell, so the row is not written again
    // here.
    return TRUE;
  };
  // LVS_EDITLABELS is not among the creation styles above; SetReadOnly(false) is what turns label
  // editing on and gives readOnly_ its matching value.
  SetRowSelect(false);
  SetReadOnly(false);
  SetColumnClick(true);
}

void TListView::SetRowSelect(bool rowSelect) {
  // The first argument is a mask and the second the new bits, so the other extended styles stay as
  // they are.
  SendMessageW(Widget().handle, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT,
               rowSelect ? LVS_EX_FULLROWSELECT : 0);
}

void TListView::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  // Without the style the list view starts no edit; readOnly_ makes the notify hook refuse one
  // that was already open.
  SetStyleBit(Widget().handle, LVS_EDITLABELS, !readOnly_);
}

void TListView::SetColumnClick(bool columnClick) {
  SetStyleBit(Widget().handle, LVS_NOSORTHEADER, !columnClick);
}

void TListView::ColumnsChanged() {
  HWND list = Widget().handle;
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  // The header's count tells which columns the window already has. With two shown and three in the
  // collection, columns 0 and 1 are updated in place and column 2 is inserted.
  const int shown = header == nullptr ? 0 : Header_GetItemCount(header);
  for (int column = 0; column < columns_.Count(); ++column) {
    const TListColumn& listColumn = *columns_.Items(column);
    std::wstring caption = ToWide(listColumn.Caption());
    LVCOLUMNW entry{};
    entry.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    entry.fmt = FormatOf(listColumn.Alignment());
    entry.cx = listColumn.Width();
    entry.pszText = caption.data();
    entry.iSubItem = column;
    SendMessageW(list, column < shown ? LVM_SETCOLUMNW : LVM_INSERTCOLUMNW,
                 static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&entry));
  }
  // A column that was just inserted has no texts in the existing rows, so each row is filled
  // again.
  for (int i = 0; i < items_.Count(); ++i) {
    ItemChanged(*items_.Item(i));
  }
}

// The new item must already be the last one in items_, because its row goes to index Count() - 1.
// Only an empty row is added; ItemChanged writes the texts.
void TListView::ItemAdded() {
  AddRow(Widget().handle, items_.Count() - 1);
}

void TListView::ItemChanged(const TListItem& item) {
  // An item can be in the collection before its row exists. With three rows in the window, a
  // change to the item at index 3 is skipped.
  if (item.Index() >= static_cast<int>(SendMessageW(Widget().handle, LVM_GETITEMCOUNT, 0, 0))) {
    return;
  }
  ShowItem(Widget().handle, item, columns_.Count());
}

void TListView::ItemsReplaced() {
  HWND list = Widget().handle;
  // With redrawing off the list does not repaint for every row. Nothing done meanwhile is painted,
  // hence the InvalidateRect once it is on again.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  // Only a hint that lets the list view reserve memory for the rows at once; the loop still has to
  // insert them.
  SendMessageW(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(items_.Count()), 0);
  for (int i = 0; i < items_.Count(); ++i) {
    AddRow(list, i);
    ShowItem(list, *items_.Item(i), columns_.Count());
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

void TListView::ItemsCleared() {
  SendMessageW(Widget().handle, LVM_DELETEALLITEMS, 0, 0);
}
