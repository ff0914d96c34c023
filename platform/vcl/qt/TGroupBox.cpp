/*
 * Shows a group box through a QGroupBox, keeping the caption here and copying it to the widget's
 * title.
 */
#include "TGroupBox.h"

#include <QGroupBox>

#include "ControlWidget.h"
#include "QtText.h"

TGroupBox::TGroupBox(TComponent* owner)
    : TWinControl(owner, std::make_unique<ControlWidget>(new QGroupBox)) {}

void TGroupBox::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  Widget().As<QGroupBox>()->setTitle(ToQString(caption_));
}
