#include "TComboBox.h"

#include <algorithm>

#include "CommonControls.h"
#include "ControlWidget.h"
#include "Exceptions.h"
#include "ShortText.h"
#include "SysUtils.h"
#include "TApplication.h"
#include "WideText.h"

namespace {

// How many entries the open list shows before it scrolls.
constexpr int kVisibleEntries = 8;

DWORD StyleOf(TComboBoxStyle style) {
  return WS_TABSTOP | WS_VSCROLL | CBS_AUTOHSCROLL |
         (style == csDropDownList ? CBS_DROPDOWNLIST : CBS_DROPDOWN);
}

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Puts the box at the bounds: the closed box as high as they say, the list below it.
void PlaceBox(HWND box, const TRect& bounds) {
  const int height = std::max(bounds.Height(), 1);
  MoveWindow(box, bounds.Left, bounds.Top, bounds.Width(), height + 200, TRUE);
  // The closed box's height follows its selection field's, which follows the font unless
  // set; how much the field's height counts towards the box's is the system's to say, so
  // the field is set until the box is as high as asked, or as low as the font lets it go.
  for (int attempt = 0; attempt < 3; ++attempt) {
    RECT closed{};
    GetWindowRect(box, &closed);
    const int difference = height - static_cast<int>(closed.bottom - closed.top);
    if (difference == 0) {
      return;
    }
    const auto field =
        static_cast<int>(SendMessageW(box, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    SendMessageW(box, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), std::max(field + difference, 1));
  }
}

}  // namespace

TComboBox::TComboBox(TComponent* owner)
    : TWinControl(owner, std::make_unique<ControlWidget>(L"COMBOBOX", StyleOf(csDropDown))),
      items_(*this) {
  ControlWidget& widget = Widget();
  // The system tells a user's choice apart: it reports CBN_SELCHANGE for it alone.
  widget.command = [this](WORD code) {
    if (code == CBN_SELCHANGE) {
      Application->DispatchEvent(OnClick);
    }
  };
  widget.place = [&widget](const TRect& bounds) {
    PlaceBox(widget.handle, bounds);
    SendMessageW(widget.handle, CB_SETMINVISIBLE, kVisibleEntries, 0);
  };
  widget.fontChanged = [&widget] { widget.place(widget.placed); };
}

void TComboBox::SetStyle(TComboBoxStyle style) {
  if (style == style_) {
    return;
  }
  // The system's box cannot change between typing and choosing: a new one takes its place,
  // with the same entries and choice.
  const int index = ItemIndex();
  const std::wstring typed = WindowText(Widget().handle);
  style_ = style;
  Widget().Recreate(L"COMBOBOX", StyleOf(style_));
  for (int i = 0; i < items_.Count(); ++i) {
    SendMessageW(Widget().handle, CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(ToWide(ShortText(items_.Strings(i))).c_str()));
  }
  SendMessageW(Widget().handle, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  if (style_ == csDropDown) {
    SetWindowTextW(Widget().handle, typed.c_str());
  }
}

int TComboBox::ItemIndex() const {
  return static_cast<int>(SendMessageW(Widget().handle, CB_GETCURSEL, 0, 0));
}

void TComboBox::SetItemIndex(int index) {
  if (index < -1 || index >= items_.Count()) {
    RaiseIndexError("listy", index);
  }
  SendMessageW(Widget().handle, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

std::string TComboBox::TypedText() const {
  return FromWide(WindowText(Widget().handle));
}

void TComboBox::SetTypedText(const std::string& text) {
  SetWindowTextW(Widget().handle, ToWide(text).c_str());
}

void TComboBox::ItemAdded(const std::string& text) {
  SendMessageW(Widget().handle, CB_ADDSTRING, 0,
               reinterpret_cast<LPARAM>(ToWide(ShortText(text)).c_str()));
}

void TComboBox::ItemsReplaced(const std::vector<std::string>& texts, bool cleared) {
  HWND box = Widget().handle;
  const int index = cleared ? -1 : ItemIndex();
  const std::wstring typed = WindowText(box);
  SendMessageW(box, WM_SETREDRAW, FALSE, 0);
  SendMessageW(box, CB_RESETCONTENT, 0, 0);
  std::size_t characters = 0;
  std::vector<std::wstring> entries;
  entries.reserve(texts.size());
  for (const std::string& text : texts) {
    entries.push_back(ToWide(ShortText(text)));
    characters += entries.back().size() + 1;
  }
  SendMessageW(box, CB_INITSTORAGE, entries.size(), characters * sizeof(wchar_t));
  for (const std::wstring& entry : entries) {
    SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
  }
  SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  if (style_ == csDropDown) {
    SetWindowTextW(box, typed.c_str());
  }
  SendMessageW(box, WM_SETREDRAW, TRUE, 0);
  RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_ERASE);
}

void TComboBox::ItemsCleared() {
  HWND box = Widget().handle;
  // Emptying the list empties the typed text too; an editable box keeps it.
  const std::wstring typed = WindowText(box);
  SendMessageW(box, CB_RESETCONTENT, 0, 0);
  if (style_ == csDropDown) {
    SetWindowTextW(box, typed.c_str());
  }
}
