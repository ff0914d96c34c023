#include "TPanel.h"

#include <QFrame>

#include "ControlWidget.h"

TPanel::TPanel(TComponent* owner)
    : TWinControl(owner, std::make_unique<ControlWidget>(new QFrame)) {
  SetBevelOuter(bvRaised);
}

void TPanel::SetBevelOuter(TBevelCut bevelOuter) {
  // The frame's width comes off the client area, as the bevel's does.
  Widget().As<QFrame>()->setFrameStyle(bevelOuter == bvNone ? QFrame::NoFrame
                                                            : QFrame::Panel | QFrame::Raised);
  Realign();
}
