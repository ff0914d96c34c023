#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

// The Qt widget behind a control. Only the layer's own sources include this header (and
// tests that act as the user through Qt); the controls' public headers name it only.
struct ControlWidget {
  explicit ControlWidget(QWidget* widget) : widget(widget) {}

  ControlWidget(const ControlWidget&) = delete;
  ControlWidget& operator=(const ControlWidget&) = delete;

  // The watchers go first, so that they never hear the widget's last events.
  ~ControlWidget() {
    watchers.clear();
    delete widget.data();
  }

  template <class WidgetClass>
  WidgetClass* As() const {
    return static_cast<WidgetClass*>(widget.data());
  }

  QPointer<QWidget> widget;
  // Event filters that follow the widget's events for the control (resizes, showing,
  // closing).
  std::vector<std::unique_ptr<QObject>> watchers;
};
