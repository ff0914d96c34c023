#include "BrowserBusJoinQueue.h"

#include <QElapsedTimer>
#include <utility>

BrowserBusJoinQueue::BrowserBusJoinQueue() {
  turn_.setSingleShot(true);
  turn_.setInterval(0);
  turn_.callOnTimeout([this] { Turn(); });
}

void BrowserBusJoinQueue::Add(BrowserBusJoin join, QDBusConnection* connection,
                              BrowserBusJoin::Joined joined) {
  auto window = std::make_shared<Window>(
      Window{std::move(join), connection, std::move(joined), ++lastTicket_});
  tickets_[window->join.Object()] = window->ticket;
  unsettled_.emplace(window->ticket, window);
  unconnected_.push_back(std::move(window));
  if (!turn_.isActive()) {
    turn_.start();
  }
}

void BrowserBusJoinQueue::Cancel(const QDBusVirtualObject* object) {
  const auto ticket = tickets_.find(object);
  if (ticket == tickets_.end()) {
    return;
  }
  const auto window = unsettled_.find(ticket->second);
  // An unconnected window stays in its place until its turn, which passes it by.
  window->second->cancelled = true;
  Forget(*window->second);
  CallSettled();
}

void BrowserBusJoinQueue::WhenSettled(std::function<void()> settled) {
  if (unsettled_.empty()) {
    settled();
    return;
  }
  settledWaiting_.emplace_back(lastTicket_, std::move(settled));
}

void BrowserBusJoinQueue::Turn() {
  QElapsedTimer spent;
  spent.start();
  while (!unconnected_.empty()) {
    const std::shared_ptr<Window> window = std::move(unconnected_.front());
    unconnected_.pop_front();
    if (window->cancelled) {
      continue;
    }
    QString error;
    if (!window->join.Connect(window->connection, &error)) {
      Settle(window, error);
    } else {
      const std::weak_ptr<Window> waiting = window;
      window->join.TakeNames(*window->connection, false, [this, waiting](const QString& why) {
        // Nothing is left of a window cancelled, or of a queue gone, but the window's own
        // answers.
        if (const std::shared_ptr<Window> joined = waiting.lock(); joined && !joined->cancelled) {
          Settle(joined, why);
        }
      });
    }
    if (spent.elapsed() >= kTurnMilliseconds) {
      break;
    }
  }
  if (!unconnected_.empty()) {
    turn_.start();
  }
}

void BrowserBusJoinQueue::Settle(const std::shared_ptr<Window>& window, const QString& error) {
  Forget(*window);
  // What the window is told may cancel others, or give new ones.
  window->joined(error);
  CallSettled();
}

void BrowserBusJoinQueue::Forget(const Window& window) {
  tickets_.erase(window.join.Object());
  unsettled_.erase(window.ticket);
}

void BrowserBusJoinQueue::CallSettled() {
  if (settledWaiting_.empty()) {
    return;
  }
  const std::uint64_t firstUnsettled =
      unsettled_.empty() ? lastTicket_ + 1 : unsettled_.begin()->first;
  std::vector<std::function<void()>> due;
  std::erase_if(settledWaiting_, [&](auto& waiting) {
    if (waiting.first >= firstUnsettled) {
      return false;
    }
    due.push_back(std::move(waiting.second));
    return true;
  });
  for (const std::function<void()>& settled : due) {
    settled();
  }
}
