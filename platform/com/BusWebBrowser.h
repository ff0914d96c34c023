#pragma once

#include <memory>
#include <string>

#include "IWebBrowser2.h"

class BusConnection;

// One browser window on the session bus, reached at the unique name of its connection.
// Every call is one synchronous bus call; see IWebBrowser2 for what each raises.
class BusWebBrowser : public IWebBrowser2 {
 public:
  BusWebBrowser(std::shared_ptr<BusConnection> connection, std::string uniqueName);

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
  void Navigate2(const std::u16string& url) override;
  void SetAddressBar(bool visible) override;
  void SetStatusBar(bool visible) override;
  void SetToolBar(int visible) override;

 private:
  std::shared_ptr<BusConnection> connection_;
  std::string uniqueName_;
};
