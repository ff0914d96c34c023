#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QString>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <vector>

#include "WinTypes.h"

// A message as PostMessageA sends it.
struct PostedMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;

  bool operator==(const PostedMessage&) const = default;
};

void PrintTo(const PostedMessage& posted, std::ostream* out);

// A window that takes posted messages, as a stand-in browser's does: on a connection of
// its own to the bus whose address the environment gives, it owns the name for its
// handle and records every PostMessage that reaches it, in the order they came.
class MessageWindow : public QDBusVirtualObject {
 public:
  explicit MessageWindow(std::uintptr_t handle);
  ~MessageWindow() override;

  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;

  HWND Handle() const;

  // Whether the bus gave the window its name; nothing reaches it otherwise.
  bool Listening() const { return listening_; }

  std::vector<PostedMessage> Received() const;

  QString introspect(const QString& path) const override;
  // Called by the bus library, possibly on a thread of its own.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  std::uintptr_t handle_;
  QString connectionName_;
  bool listening_ = false;
  mutable std::mutex mutex_;
  std::vector<PostedMessage> received_;
};
