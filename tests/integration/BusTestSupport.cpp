#include "BusTestSupport.h"

#include <QThread>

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

CapturedError BusFailure(const std::string& message) {
  return {"EOleSysError", message, E_FAIL};
}

void ExpectPlacedAsWritten(IShellWindows& windows, int index, const Placement& placement) {
  SCOPED_TRACE(placement.name);
  const auto window = Window(windows, index);
  ASSERT_NE(window, nullptr);
  window->SetLeft(placement.left);
  window->SetTop(placement.top);
  window->SetWidth(placement.width);
  window->SetHeight(placement.height);
  EXPECT_EQ(window->Left(), placement.left);
  EXPECT_EQ(window->Top(), placement.top);
  EXPECT_EQ(window->Width(), placement.width);
  EXPECT_EQ(window->Height(), placement.height);
}
