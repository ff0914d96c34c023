#include "TWinControl.h"

#include <QEvent>
#include <algorithm>

#include "ControlWidget.h"
#include "Exceptions.h"
#include "SysUtils.h"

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

TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount()) {
    throw EStringListError("Indeks kontrolki poza zakresem (" + IntToStr(index) + ").");
  }
  return controls_[static_cast<std::size_t>(index)];
}

int TWinControl::TabOrder() const {
  if (Parent() == nullptr) {
    return -1;
  }
  const auto& siblings = Parent()->tabList_;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void TWinControl::SetTabOrder(int tabOrder) {
  if (Parent() == nullptr) {
    return;
  }
  auto& siblings = Parent()->tabList_;
  siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  const int place = std::clamp(tabOrder, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + place, this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
  for (TWinControl* control : tabList_) {
    list.push_back(control);
    control->GetTabOrderList(list);
  }
}

TRect TWinControl::ClientRect() const {
  const QRect area = Widget().widget->contentsRect();
  return {area.x(), area.y(), area.x() + area.width(), area.y() + area.height()};
}

void TWinControl::Realign() {
  // Placing the controls resizes them, and their widgets report it back.
  if (aligning_) {
    return;
  }
  aligning_ = true;
  TRect area = ClientRect();
  const auto place = [](TControl& control, const TRect& bounds) {
    control.WriteBounds({bounds.Left, bounds.Top, std::max(bounds.Right, bounds.Left),
                         std::max(bounds.Bottom, bounds.Top)});
    control.BoundsChanged();
  };
  for (TControl* control : controls_) {
    if (control->Align() == alTop) {
      const int height = control->Height();
      place(*control, {area.Left, area.Top, area.Right, area.Top + height});
      area.Top = std::min(area.Top + height, area.Bottom);
    }
  }
  for (TControl* control : controls_) {
    if (control->Align() == alBottom) {
      const int height = control->Height();
      place(*control, {area.Left, area.Bottom - height, area.Right, area.Bottom});
      area.Bottom = std::max(area.Bottom - height, area.Top);
    }
  }
  for (TControl* control : controls_) {
    if (control->Align() == alClient) {
      place(*control, area);
    }
  }
  aligning_ = false;
}

void TWinControl::InsertWidget(TControl& control) {
  control.Widget().widget->setParent(Widget().widget);
  control.Widget().widget->show();
}

void TWinControl::RemoveWidget(TControl& control) {
  control.Widget().widget->hide();
  control.Widget().widget->setParent(nullptr);
}

void TWinControl::InsertControl(TControl& control) {
  controls_.push_back(&control);
  control.parent_ = this;
  if (auto* windowed = dynamic_cast<TWinControl*>(&control)) {
    tabList_.push_back(windowed);
  }
  InsertWidget(control);
}

void TWinControl::RemoveControl(TControl& control) {
  RemoveWidget(control);
  controls_.erase(std::find(controls_.begin(), controls_.end(), &control));
  tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), &control), tabList_.end());
  control.parent_ = nullptr;
}
