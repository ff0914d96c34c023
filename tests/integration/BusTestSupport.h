#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CapturedError.h"
#include "IShellWindows.h"
#include "IWebBrowser2.h"
#include "PrivateBus.h"

// What the tests on a private session bus share.

// One private bus and one Qt core application for a whole test program: the bus library
// keeps the first address it reads, so every test of the program shares them. Register
// it with ::testing::AddGlobalTestEnvironment.
class BusTestEnvironment : public ::testing::Environment {
 public:
  explicit BusTestEnvironment(std::string programName) : name_(std::move(programName)) {}

  void SetUp() override;
  void TearDown() override;

 private:
  std::string name_;
  int argc_ = 1;
  char* argv_[2] = {nullptr, nullptr};
  std::unique_ptr<QCoreApplication> application_;
  std::unique_ptr<PrivateBus> bus_;
};

// Waits until the condition holds; false when it still does not after the limit, which
// is ample for a browser to join or leave the bus under the sanitizers.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds limit = std::chrono::seconds(30));

// The collection's entry as a browser window, or none.
InterfacePtr<IWebBrowser2> Window(IShellWindows& windows, int index);

// What a call over the bus that fails raises: EOleSysError with E_FAIL and the message.
CapturedError BusFailure(const std::string& message);

// A rectangle to put a window at.
struct Placement {
  const char* name;
  int left;
  int top;
  int width;
  int height;
};

// Writes the four edges to the collection's entry, then reads them back, each expected
// to be as written. A fresh proxy per placement, as each step of an action takes.
void ExpectPlacedAsWritten(IShellWindows& windows, int index, const Placement& placement);

// A window handle as the number it travels as.
inline std::uintptr_t HandleValue(::HWND handle) {
  return reinterpret_cast<std::uintptr_t>(handle);
}

// The members of one interface in an introspection document, or in a bare interface
// element as the bus protocol's XML holds it: one line for each property, method and
// signal with its arguments and annotations, sorted, so that two documents that offer the
// same compare equal whatever their order and layout.
std::vector<std::string> InterfaceMembers(const QString& introspection, const QString& interface);

// What the object at the path answers to Introspect, on the session bus; empty when it
// does not answer.
QString Introspect(const QString& name, const QString& path);
