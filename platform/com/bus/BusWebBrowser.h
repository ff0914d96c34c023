#pragma once

#include <QDBusMessage>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BrowserFrames.h"
#include "IWebBrowser2.h"

class BusConnection;

// One browser window on the session bus, reached at the unique name of its connection.
// Every call is one synchronous bus call; see IWebBrowser2 for what each raises. A proxy
// lives for one step of one action, so all its calls share one deadline, counted from
// the first: a browser that answers each call just in time still costs at most one
// timeout. The first read of the address or of an edge of the frame reads all five with
// one GetAll, and the other four are served from that answer until a write or Navigate2
// drops it: the reads of a step come back to back.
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

  // Reads the frames of windows reached through the same connection, sending every read
  // (one GetAll each) before awaiting any reply; the outcome is that of ReadBrowserFrame
  // on each in turn.
  static void ReadFrames(const std::vector<BusWebBrowser*>& windows,
                         const std::function<void(const BrowserFrame&)>& onFrame);

  bool SharesConnectionWith(const BusWebBrowser& other) const {
    return connection_ == other.connection_;
  }

 private:
  // Starts the deadline if it has not started, and gives what is left of it.
  int MillisecondsLeft();
  // Makes the call, within what is left of the deadline.
  QDBusMessage Call(const QDBusMessage& call, const std::string& failure);
  QVariant GetProperty(const char* property);
  QDBusMessage GetCall(const char* property) const;
  QDBusMessage GetAllCall() const;
  // The value a Get's reply carries; an error reply or a reply of another form raises
  // as the read would.
  QVariant ValueFrom(const QDBusMessage& reply, const char* property) const;
  // One of the five values, from the GetAll answer, which it fetches first when there
  // is none; a failing GetAll, or an answer without the property, raises naming it.
  QVariant CachedValue(const char* property);
  // Takes a GetAll's reply as the answer CachedValue serves, an error reply included:
  // the next read raises it.
  void KeepAllReply(QDBusMessage reply);
  void ForgetValues() {
    allReply_.reset();
    all_.reset();
  }
  int IntProperty(const char* property);
  void SetProperty(const char* property, const QVariant& value);
  // The failure's sentence for this window: "<what> okna przeglądarki nr <n>".
  std::string Failure(const std::string& what) const;

  std::shared_ptr<BusConnection> connection_;
  std::string uniqueName_;
  int index_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  // A GetAll reply taken but not yet read, which may be an error, then what it carried.
  std::optional<QDBusMessage> allReply_;
  std::optional<QVariantMap> all_;
};
