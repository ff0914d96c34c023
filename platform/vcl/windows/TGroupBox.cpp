#include "TGroupBox.h"

#include <algorithm>

#include "ControlWidget.h"
#include "WideText.h"

namespace {
// The height of a line of text in the font.
int TextHeight(HDC context, HFONT font) {
  HGDIOBJ old = SelectObject(context, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW metrics{};
  const int height = GetTextMetricsW(context, &metrics) ? metrics.tmHeight : 0;
  SelectObject(context, old);
  return height;
}
}  // namespace

// The layer draws the frame and the caption itself, as the class library does: the system's
// group box is a button, and the controls inside one would send their notifications to it.
TGroupBox::TGroupBox(TComponent* owner)
    : TWinControl(
          owner, std::make_unique<ControlWidget>(ControlWidget::kContainerClass, WS_CLIPCHILDREN)) {
  ControlWidget& widget = Widget();
  widget.paint = [this, &widget](HDC context, const RECT& area) {
    const int textHeight = TextHeight(context, widget.font);
    RECT frame = area;
    frame.top += textHeight / 2;
    DrawEdge(context, &frame, EDGE_ETCHED, BF_RECT);
    if (caption_.empty()) {
      return;
    }
    HGDIOBJ old = SelectObject(
        context, widget.font != nullptr ? widget.font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(context, OPAQUE);
    SetBkColor(context, GetSysColor(COLOR_BTNFACE));
    SetTextColor(context, GetSysColor(COLOR_BTNTEXT));
    const std::wstring text = L" " + ToWide(caption_) + L" ";
    // The caption's indent, six pixels at 96 DPI, grows with the window's DPI.
    const int indent = MulDiv(6, static_cast<int>(GetDpiForWindow(widget.handle)), 96);
    RECT place{area.left + indent, area.top, area.right - indent, area.top + textHeight};
    DrawTextW(context, text.c_str(), static_cast<int>(text.size()), &place,
              DT_SINGLELINE | DT_LEFT | DT_TOP | DT_NOPREFIX);
    SelectObject(context, old);
  };
  // As the class library's: inside a two-pixel frame, below a line of the caption's text.
  widget.clientArea = [&widget] {
    RECT area{};
    GetClientRect(widget.handle, &area);
    HDC context = GetDC(widget.handle);
    const int textHeight = TextHeight(context, widget.font);
    ReleaseDC(widget.handle, context);
    const auto right = static_cast<int>(area.right);
    const auto bottom = static_cast<int>(area.bottom);
    return TRect{2, textHeight + 2, std::max(right - 2, 2), std::max(bottom - 2, textHeight + 2)};
  };
  widget.fontChanged = [this] { Realign(); };
}

void TGroupBox::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  InvalidateRect(Widget().handle, nullptr, TRUE);
}
