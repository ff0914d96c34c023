#pragma once

#include <QDBusConnection>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "BrowserBusJoin.h"

// Puts windows on the bus in the order they are given, without holding up the event loop
// of a process that may have thousands of them. Each turn of the loop connects windows,
// one after another so that the bus numbers them in that order, for at most
// kTurnMilliseconds (at least one window), and leaves the rest for a later turn: between
// turns the process answers calls on the windows already joined and reads its browser's
// messages. The names are asked for without waiting, so the answers of many windows come
// together.
//
// Each connection is a file of the process and of the bus daemon: past either's open-file
// limit, or the daemon's own limits (max_connections_per_user and
// max_completed_connections, 100,000 in its session configuration), the bus refuses the
// connection and the window does not join, with the bus's reason.
class BrowserBusJoinQueue {
 public:
  static constexpr int kTurnMilliseconds = 2;

  BrowserBusJoinQueue();

  BrowserBusJoinQueue(const BrowserBusJoinQueue&) = delete;
  BrowserBusJoinQueue& operator=(const BrowserBusJoinQueue&) = delete;

  // Joins the window once every window given before it has connected. The window's
  // connection is put in connection, which must live until joined is called or the
  // window is cancelled. joined is called once, never from within Add and never after
  // Cancel.
  void Add(BrowserBusJoin join, QDBusConnection* connection, BrowserBusJoin::Joined joined);
  // The window leaves before it has joined: nothing more is done for it.
  void Cancel(const QDBusVirtualObject* object);
  // Calls settled once every window given so far has joined, failed or been cancelled;
  // at once when none is left.
  void WhenSettled(std::function<void()> settled);

 private:
  struct Window {
    BrowserBusJoin join;
    QDBusConnection* connection;
    BrowserBusJoin::Joined joined;
    std::uint64_t ticket;
    bool cancelled = false;
  };

  void Turn();
  void Settle(const std::shared_ptr<Window>& window, const QString& error);
  void Forget(const Window& window);
  void CallSettled();

  QTimer turn_;
  std::deque<std::shared_ptr<Window>> unconnected_;
  // The windows not settled yet, by ticket (the order they were given in) and by object.
  std::map<std::uint64_t, std::shared_ptr<Window>> unsettled_;
  std::unordered_map<const QDBusVirtualObject*, std::uint64_t> tickets_;
  std::uint64_t lastTicket_ = 0;
  // What WhenSettled waits to call, with the last ticket given when it was asked.
  std::vector<std::pair<std::uint64_t, std::function<void()>>> settledWaiting_;
};
