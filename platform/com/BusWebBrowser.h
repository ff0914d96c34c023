#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "IWebBrowser2.h"

class BusConnection;
class QDBusMessage;
class QVariant;

// One browser window on the session bus, reached at the unique name of its connection.
// Every call is one synchronous bus call; see IWebBrowser2 for what each raises. A proxy
// lives for one step of one action, so all its calls share one deadline, counted from
// the first: a browser that answers each call just in time still costs at most one
// timeout.
class BusWebBrowser : public IWebBrowser2 {
 public:
  // The window is the collection's entry at the index, which errors name.
  BusWebBrowser(std::shared_ptr<BusConnection> connection, std::string uniqueName, int index);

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
  // Makes the call, within what is left of the deadline.
  QDBusMessage Call(const QDBusMessage& call, const std::string& failure);
  QVariant GetProperty(const char* property);
  int GetIntProperty(const char* property);
  void SetProperty(const char* property, const QVariant& value);
  // The failure's sentence for this window: "<what> okna przeglądarki nr <n>".
  std::string Failure(const std::string& what) const;

  std::shared_ptr<BusConnection> connection_;
  std::string uniqueName_;
  int index_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
};
