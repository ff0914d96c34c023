#pragma once

#include <memory>
#include <string>
#include <vector>

#include "IShellWindows.h"
#include "IWebBrowser2.h"

// An in-memory browser window that records every call in a shared log, so that tests
// see the order of calls across windows, and that fails on a chosen call.
class FakeWebBrowser : public IWebBrowser2 {
 public:
  FakeWebBrowser(std::string name, std::shared_ptr<std::vector<std::string>> log);

  std::u16string url = u"about:blank";
  int left = 0;
  int top = 0;
  int width = 800;
  int height = 600;
  std::uintptr_t handle = 0;
  bool addressBar = true;
  bool statusBar = true;
  int toolBar = 1;
  // The call, as it appears in the log without the window's name, that raises
  // EOleSysError instead of running.
  std::string failingCall;

  std::u16string LocationURL() override;
  int Left() override;
  void SetLeft(int value) override;
  int Top() override;
  void SetTop(int value) override;
  int Width() override;
  void SetWidth(int value) override;
  int Height() override;
  void SetHeight(int value) override;
  ::HWND HWND() override;
  void Navigate2(const std::u16string& address) override;
  void SetAddressBar(bool visible) override;
  void SetStatusBar(bool visible) override;
  void SetToolBar(int visible) override;

 private:
  void Record(const std::string& call);

  std::string name_;
  std::shared_ptr<std::vector<std::string>> log_;
};

// An object in the collection that is not a browser window.
class FakeOtherObject : public IDispatch {};

// An in-memory collection; an entry may be empty (no object).
class FakeShellWindows : public IShellWindows {
 public:
  std::vector<InterfacePtr<IDispatch>> entries;
  int countReads = 0;

  int Count() override;
  InterfacePtr<IDispatch> Item(int index) override;
};
