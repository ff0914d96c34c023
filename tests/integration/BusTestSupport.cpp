#include "BusTestSupport.h"

#include <QThread>

#include "Exceptions.h"

void BusTestEnvironment::SetUp() {
  argv_[0] = name_.data();
  application_ = std::make_unique<QCoreApplication>(argc_, argv_);
  bus_ = std::make_unique<PrivateBus>();
}

void BusTestEnvironment::TearDown() {
  bus_.reset();
  application_.reset();
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    QThread::msleep(20);
  }
  return true;
}

InterfacePtr<IWebBrowser2> Window(IShellWindows& windows, int index) {
  return InterfaceCast<IWebBrowser2>(windows.Item(index));
}

std::string MessageOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const EOleSysError& error) {
    return error.Message();
  }
  return "(no error)";
}
