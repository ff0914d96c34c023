#include "TWinControl.h"

#include <QEvent>

#include "ControlWidget.h"

// A container's Qt widget: its child widgets, its contents and its resizes.

// Hears the toolkit resize a control's widget, so that the control lays out its aligned
// controls again.
class WidgetWatcher : public QObject {
 public:
  explicit WidgetWatcher(TWinControl& control) : control_(control) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize || event->type() == QEvent::ContentsRectChange) {
      control_.WidgetResized();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  TWinControl& control_;
};

TWinControl::TWinControl(TComponent* owner, std::unique_ptr<ControlWidget> widget)
    : TControl(owner, std::move(widget)) {
  auto watcher = std::make_unique<WidgetWatcher>(*this);
  Widget().widget->installEventFilter(watcher.get());
  Widget().watchers.push_back(std::move(watcher));
}

TWinControl::~TWinControl() {
  // The watchers would call back into a control that is going.
  Widget().watchers.clear();
  while (!controls_.empty()) {
    delete controls_.back();
  }
}

TRect TWinControl::ClientRect() const {
  const QRect area = Widget().widget->contentsRect();
  return {area.x(), area.y(), area.x() + area.width(), area.y() + area.height()};
}

void TWinControl::InsertWidget(TControl& control) {
  control.Widget().widget->setParent(Widget().widget);
  control.Widget().widget->show();
}

void TWinControl::RemoveWidget(TControl& control) {
  control.Widget().widget->hide();
  control.Widget().widget->setParent(nullptr);
}
