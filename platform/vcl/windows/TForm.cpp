#include "TForm.h"

#include <algorithm>
#include <vector>

#include "CommonControls.h"
#include "ControlWidget.h"
#include "TApplication.h"
#include "TListView.h"
#include "TTabSheet.h"
#include "WideText.h"

namespace {

// The DPI the design's pixels are meant for: every bound, font height and column width the
// program gives before the form is first shown.
constexpr int kDesignDpi = 96;

int Scaled(int value, int to, int from) {
  return MulDiv(value, to, from);
}

// Gives the form and every control in it the font, which the form then owns.
void ApplyFormFont(TForm& form, HFONT font) {
  form.Widget().ApplyFont(font);
  std::vector<TWinControl*> controls;
  form.GetTabOrderList(controls);
  for (TWinControl* control : controls) {
    control->Widget().ApplyFont(font);
  }
  if (form.Widget().ownedFont != nullptr) {
    DeleteObject(form.Widget().ownedFont);
  }
  form.Widget().ownedFont = font;
}

// Scales the bounds of every control inside the container and the widths of the list
// views' columns, parents before the controls inside them. An aligned control keeps only
// its scaled height; its parent's layout gives the rest, as the page control gives its
// pages theirs. A column keeps the width the user may have dragged it to.
void ScaleControls(const TWinControl& container, int to, int from) {
  for (int i = 0; i < container.ControlCount(); ++i) {
    TControl& control = *container.Controls(i);
    if (dynamic_cast<TTabSheet*>(&control) == nullptr) {
      const TRect bounds = control.Widget().placed;
      control.SetBounds(Scaled(bounds.Left, to, from), Scaled(bounds.Top, to, from),
                        Scaled(bounds.Width(), to, from), Scaled(bounds.Height(), to, from));
    }
    if (auto* list = dynamic_cast<TListView*>(&control)) {
      TListColumns& columns = list->Columns();
      for (int column = 0; column < columns.Count(); ++column) {
        const auto shown = static_cast<int>(SendMessageW(list->Widget().handle, LVM_GETCOLUMNWIDTH,
                                                         static_cast<WPARAM>(column), 0));
        columns.Items(column)->SetWidth(Scaled(shown, to, from));
      }
    }
    if (const auto* inner = dynamic_cast<const TWinControl*>(&control)) {
      ScaleControls(*inner, to, from);
    }
  }
}

// Scales the form's layout from one DPI to another, as the class library scales a form
// marked as scaled: its font, and the bounds and columns of its controls. The form's own
// bounds are the caller's.
void ScaleLayout(TForm& form, int to, int from) {
  if (HFONT font = form.Widget().ownedFont) {
    LOGFONTW face{};
    if (GetObjectW(font, sizeof face, &face) == sizeof face) {
      face.lfHeight = Scaled(face.lfHeight, to, from);
      if (HFONT scaled = CreateFontIndirectW(&face)) {
        ApplyFormFont(form, scaled);
      }
    }
  }
  ScaleControls(form, to, from);
}

// The controls the Tab key reaches now: those that take it, on the page shown, enabled.
std::vector<TWinControl*> TabStops(const TForm& form) {
  std::vector<TWinControl*> controls;
  form.GetTabOrderList(controls);
  std::erase_if(controls, [](const TWinControl* control) {
    HWND window = control->Widget().handle;
    return !control->TabStop() || !IsWindowVisible(window) || !IsWindowEnabled(window);
  });
  return controls;
}

// Moves the focus to the next control in tab order, or the one before, round the form.
void SelectNext(const TForm& form, bool backwards) {
  const std::vector<TWinControl*> stops = TabStops(form);
  if (stops.empty()) {
    return;
  }
  const auto count = static_cast<std::ptrdiff_t>(stops.size());
  const std::ptrdiff_t current =
      std::find(stops.begin(), stops.end(), form.ActiveControl()) - stops.begin();
  std::ptrdiff_t next = 0;
  if (current == count) {
    next = backwards ? count - 1 : 0;
  } else {
    next = (current + (backwards ? count - 1 : 1)) % count;
  }
  SetFocus(stops[static_cast<std::size_t>(next)]->Widget().handle);
}

}  // namespace

TForm::TForm(TComponent* owner)
    : TWinControl(owner, std::make_unique<ControlWidget>(WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN)) {
  Widget().close = [this] {
    if (Application->MainForm() == this) {
      PostQuitMessage(0);
    } else {
      ShowWindow(Widget().handle, SW_HIDE);
    }
  };
  Widget().tab = [this](bool backwards) { SelectNext(*this, backwards); };
  Widget().activated = [this] { UpdateTabChain(); };
  // The system moves and sizes the window for the new DPI as it suggests; the layout inside
  // follows. Before the window is first shown, Show scales it.
  Widget().dpiChanged = [this](int dpi, const RECT& suggested) {
    const int from = Widget().dpi;
    if (from == 0) {
      return;
    }
    Widget().dpi = dpi;
    if (dpi != from) {
      ScaleLayout(*this, dpi, from);
    }
    SetBounds(suggested.left, suggested.top, suggested.right - suggested.left,
              suggested.bottom - suggested.top);
  };
}

TForm::~TForm() {
  Widget().close = nullptr;
  Widget().tab = nullptr;
  Widget().activated = nullptr;
  Widget().dpiChanged = nullptr;
  Application->FormDestroyed(*this);
}

void TForm::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  SetWindowTextW(Widget().handle, ToWide(caption_).c_str());
}

void TForm::SetFormStyle(TFormStyle formStyle) {
  SetWindowPos(Widget().handle, formStyle == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0,
               0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TForm::SetFont(const TFont& font) {
  // The font mapper gives way to the closest sans serif when the face is missing (Windows
  // itself maps "MS Sans Serif" to its outline "Microsoft Sans Serif").
  HFONT created =
      CreateFontW(-std::max(font.Height, 1), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                  DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                  VARIABLE_PITCH | FF_SWISS, ToWide(font.Name).c_str());
  if (created != nullptr) {
    ApplyFormFont(*this, created);
  }
}

void TForm::Show() {
  if (position_ == poDesktopCenter) {
    CentreOnDesktop();
  }
  // The design is scaled once, for the DPI of the monitor the window appears on; from then
  // on WM_DPICHANGED scales it again.
  if (Widget().dpi == 0) {
    Widget().dpi = static_cast<int>(GetDpiForWindow(Widget().handle));
    if (Widget().dpi != kDesignDpi) {
      ScaleLayout(*this, Widget().dpi, kDesignDpi);
      SetBounds(Left(), Top(), Scaled(Width(), Widget().dpi, kDesignDpi),
                Scaled(Height(), Widget().dpi, kDesignDpi));
      if (position_ == poDesktopCenter) {
        CentreOnDesktop();
      }
    }
  }
  ShowWindow(Widget().handle, SW_SHOW);
  UpdateTabChain();
  UpdateWindow(Widget().handle);
}

bool TForm::Visible() const {
  return IsWindowVisible(Widget().handle) != FALSE;
}

TWinControl* TForm::ActiveControl() const {
  HWND focus = GetFocus();
  if (focus == nullptr || !IsChild(Widget().handle, focus)) {
    return nullptr;
  }
  // The list runs from parents to the controls inside them, so the last match is the
  // innermost control around the focused window.
  std::vector<TWinControl*> controls;
  GetTabOrderList(controls);
  TWinControl* active = nullptr;
  for (TWinControl* control : controls) {
    HWND window = control->Widget().handle;
    if (window == focus || IsChild(window, focus)) {
      active = control;
    }
  }
  return active;
}

// A top-level window's own rectangle is its outer one, frame included, on the screen.
TRect TForm::ReadBounds() const {
  RECT bounds{};
  GetWindowRect(Widget().handle, &bounds);
  return {bounds.left, bounds.top, bounds.right, bounds.bottom};
}

void TForm::WriteBounds(const TRect& bounds) {
  MoveWindow(Widget().handle, bounds.Left, bounds.Top, bounds.Width(), bounds.Height(), TRUE);
}

void TForm::CentreOnDesktop() {
  const int desktopLeft = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int desktopTop = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int desktopWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int desktopHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  const int width = Width();
  const int height = Height();
  SetBounds(desktopLeft + (desktopWidth - width) / 2, desktopTop + (desktopHeight - height) / 2,
            width, height);
}

// The first control in tab order has the focus when the window first becomes active.
void TForm::UpdateTabChain() {
  HWND focus = GetFocus();
  if (focus != nullptr && IsChild(Widget().handle, focus)) {
    return;
  }
  const std::vector<TWinControl*> stops = TabStops(*this);
  if (!stops.empty()) {
    SetFocus(stops.front()->Widget().handle);
  }
}
