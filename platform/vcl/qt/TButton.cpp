/*
 * Shows a button through a QPushButton: the widget's clicks end up in Click(), and the caption is
 * kept here and copied to the widget.
 */
#include "TButton.h"

#include <QPushButton>

#include "ControlWidget.h"
#include "QtText.h"

TButton::TButton(TComponent* owner)
    : TWinControl(owner, std::make_unique<ControlWidget>(new QPushButton)) {
  auto* button = Widget().As<QPushButton>();
  button->setAutoDefault(false);
  QObject::connect(button, &QPushButton::clicked, [this] { Click(); });
}

void TButton::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  Widget().As<QPushButton>()->setText(ToQString(caption_));
}
