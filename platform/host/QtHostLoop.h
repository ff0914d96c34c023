#pragma once

#include <QObject>

#include "HostLoop.h"

// The host model's loop on Qt's event loop: delayed calls are timers of the context
// object, and end with it.
class QtHostLoop : public HostLoop {
 public:
  explicit QtHostLoop(QObject* context) : context_(context) {}

  void After(int milliseconds, std::function<void()> run) override;
  std::uint64_t Now() const override;

 private:
  QObject* context_;
};
