/*
 * Provides a container panel with an optional raised edge. SetBevelOuter swaps the widget's paint
 * and clientArea hooks as a pair, so the area left to the children matches the edge drawn.
 */
#include "TPanel.h"

#include "ControlWidget.h"

TPanel::TPanel(TComponent* owner)
    : TWinControl(
          owner, std::make_unique<ControlWidget>(ControlWidget::kContainerClass, WS_CLIPCHILDREN)) {
  SetBevelOuter(bvRaised);
}

void TPanel::SetBevelOuter(TBevelCut bevelOuter) {
  if (bevelOuter == bvNone) {
    Widget().paint = nullptr;
    Widget().clientArea = nullptr;
  } else {
    // The class library's raised bevel: one pixel, which comes off the client area.
    Widget().paint = [](HDC context, const RECT& area) {
      RECT edge = area;
      FillRect(context, &edge, GetSysColorBrush(COLOR_BTNFACE));
      DrawEdge(context, &edge, BDR_RAISEDINNER, BF_RECT);
    };
    // A window of 100 by 50 gives 1, 1, 99, 49.
    Widget().clientArea = [this] {
      RECT area{};
      GetClientRect(Widget().handle, &area);
      return TRect{area.left + 1, area.top + 1, area.right - 1, area.bottom - 1};
    };
  }
  InvalidateRect(Widget().handle, nullptr, TRUE);
  // The client area may just have changed, so the children are aligned again.
  Realign();
}
