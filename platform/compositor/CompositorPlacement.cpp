/*
 * Reads and writes the frames of browser windows through the compositor, which knows them by other
 * ids than the browser does. Both go through Find, which looks the window up in matched_ or queues
 * the request in waiting_ and starts a matching round. A round changes the widths of the unmatched
 * windows by different amounts, watches which compositor window changes by which amount, restores
 * the frames and then answers the queue. Everything runs in callbacks and timers, and matching_
 * keeps a second round from starting while one is under way.
 */
#include "CompositorPlacement.h"

#include <QTimer>
#include <utility>

#include "BusProtocol.h"

namespace {

// How often a round looks whether the compositor shows the marks yet.
constexpr int kWatchMilliseconds = 20;

}  // namespace

CompositorPlacement::CompositorPlacement(std::unique_ptr<CompositorWindows> compositor,
                                         BrowserWindows* browser)
    : compositor_(std::move(compositor)), browser_(browser) {}

// Gives each index its own change, in pairs of opposite sign that grow by a step. Were kMarkStep
// 10, the indexes 0 to 3 would give -10, 10, -20 and 20. The changes must differ, since a window
// is recognised by its change alone.
int CompositorPlacement::MarkOf(int index) {
  const int step = kMarkStep * (index / 2 + 1);
  return index % 2 == 0 ? -step : step;
}

FramePlacement::Answer CompositorPlacement::Failure(const QString& reason) const {
  return {std::nullopt, QLatin1String(kBrowserErrorCompositor),
          QStringLiteral("%1 nie podał położenia okna przeglądarki: %2.")
              .arg(compositor_->Name(), reason)};
}

void CompositorPlacement::ReadFrame(int windowId, Answered answered) {
  Find(windowId, true,
       [answered = std::move(answered)](const std::optional<CompositorWindow>& window,
                                        const Answer& failure) {
         answered(window ? Answer{window->frame, QString(), QString()} : failure);
       });
}

void CompositorPlacement::WriteFrame(int windowId, const Frame& frame, Answered answered) {
  Find(windowId, true,
       [this, frame, answered = std::move(answered)](const std::optional<CompositorWindow>& window,
                                                     const Answer& failure) {
         if (!window) {
           answered(failure);
           return;
         }
         // Acceptance of the move is not yet the answer: the caller hears of success only once
         // AwaitFrame has seen the frame settle, so that a read straight afterwards does not meet
         // the old one.
         compositor_->MoveResizeFrame(
             window->id, frame, [this, id = window->id, frame, answered](const QString& error) {
               if (error.isEmpty()) {
                 // Shared, because each look at the windows and each timer in between holds on to
                 // the same state until the answer is given.
                 auto settling = std::make_shared<Settling>();
                 settling->id = id;
                 settling->frame = frame;
                 settling->age.start();
                 settling->answered = answered;
                 AwaitFrame(settling);
               } else {
                 answered({std::nullopt, QLatin1String(kBrowserErrorCompositor),
                           QStringLiteral("%1 nie ustawił okna przeglądarki: %2.")
                               .arg(compositor_->Name(), error)});
               }
             });
       });
}

// Looks at the window repeatedly until it has stood in the wanted frame for kStillMilliseconds
// without a break, has vanished, or kSettleMilliseconds are over. Each of these answers without an
// error.
void CompositorPlacement::AwaitFrame(const std::shared_ptr<Settling>& settling) {
  List([this, settling](const std::optional<QList<CompositorWindow>>& all,
                        const QString& /*error*/) {
    // A listing that failed counts as an empty one, and so ends the wait as a vanished window
    // does.
    const QList<CompositorWindow> windows = all.value_or(QList<CompositorWindow>());
    const auto shown =
        std::find_if(windows.cbegin(), windows.cend(),
                     [&settling](const CompositorWindow& each) { return each.id == settling->id; });
    if (shown == windows.cend()) {
      settling->answered({});  // gone: the next call says so
      return;
    }
    if (shown->frame == settling->frame) {
      if (!settling->inPlace.isValid()) {
        settling->inPlace.start();
      }
      if (settling->inPlace.elapsed() >= kStillMilliseconds) {
        settling->answered({});
        return;
      }
    } else {
      // Must be noted before the timer is invalidated: leaving the right frame calls for a repeat
      // at once, while a window never yet seen there is given a third of the settling time first.
      const bool wasInPlace = settling->inPlace.isValid();
      settling->inPlace.invalidate();
      // A client that acknowledges an older move, or a window made normal that takes its
      // old frame back, undoes this move after the compositor showed it: it is asked once
      // more.
      if (!settling->askedAgain &&
          (wasInPlace || settling->age.elapsed() >= kSettleMilliseconds / 3)) {
        // Set before the move is repeated, so there is one repeat at most. The age runs on from
        // the first move, so the repeat does not lengthen the whole wait.
        settling->askedAgain = true;
        compositor_->MoveResizeFrame(
            settling->id, settling->frame,
            [this, settling](const QString& /*error*/) { AwaitFrame(settling); });
        // The repeated move's callback carries on the watching; going on to the timer below would
        // leave two chains that both answer.
        return;
      }
    }
    if (settling->age.elapsed() >= kSettleMilliseconds) {
      // Held elsewhere by the compositor (its smallest size, say): the next read tells.
      settling->answered({});
      return;
    }
    QTimer::singleShot(kWatchMilliseconds, this, [this, settling] { AwaitFrame(settling); });
  });
}

// Calls that come while a listing is under way share its result: three calls before the reply cost
// one request and get three answers.
void CompositorPlacement::List(CompositorWindows::Listed listed) {
  listWaiting_.append(std::move(listed));
  if (listWaiting_.size() > 1) {
    return;  // one is on its way already, and answers every call that came meanwhile
  }
  compositor_->List(
      [this](const std::optional<QList<CompositorWindow>>& all, const QString& error) {
        // The queue is emptied before anyone is answered, because a callback may call List again.
        // That call then finds an empty queue and sends a new request, instead of growing the list
        // being walked.
        const QList<CompositorWindows::Listed> waiting = std::exchange(listWaiting_, {});
        for (const CompositorWindows::Listed& each : waiting) {
          each(all, error);
        }
      });
}

// Picks the windows that belong to the browser's processes and, as a side effect, brings matched_
// up to date. Callers rely on that: they look into matched_ only after this.
QList<CompositorWindow> CompositorPlacement::Own(const QList<CompositorWindow>& all) {
  const QSet<qint64> processes = browser_->Processes();
  QList<CompositorWindow> own;
  QSet<QString> shown;
  for (const CompositorWindow& window : all) {
    if (processes.contains(window.pid)) {
      own.append(window);
      shown.insert(window.id);
    }
  }
  // Matches of windows gone from either side are dropped, so that their ids can be
  // given to new windows.
  const QList<int> browserWindows = browser_->WindowIds();
  for (auto match = matched_.begin(); match != matched_.end();) {
    const bool alive = browserWindows.contains(match.key()) && shown.contains(match.value());
    // erase gives the next element itself, so the loop has no step of its own.
    match = alive ? std::next(match) : matched_.erase(match);
  }
  return own;
}

// Answers from a fresh listing, so a known window's frame is the current one. With mayMatch false
// an unknown window is a failure at once; EndRound asks that way, since a window that a round
// could not match would otherwise start round after round.
void CompositorPlacement::Find(int windowId, bool mayMatch, Found found) {
  List([this, windowId, mayMatch, found = std::move(found)](
           const std::optional<QList<CompositorWindow>>& all, const QString& error) {
    if (!all) {
      found(std::nullopt, Failure(error));
      return;
    }
    const QList<CompositorWindow> own = Own(*all);
    if (const auto match = matched_.constFind(windowId); match != matched_.cend()) {
      for (const CompositorWindow& window : own) {
        if (window.id == match.value()) {
          found(window, {});
          return;
        }
      }
    }
    if (!mayMatch) {
      found(std::nullopt, Failure(QStringLiteral("nie ma okna, które byłoby tym oknem")));
      return;
    }
    // Queued before the round starts, since a round with nothing to do may end at once and answers
    // only what is queued by then. Requests that come during a round wait for its end as well.
    waiting_.append({windowId, found});
    if (!matching_) {
      StartRound();
    }
  });
}

void CompositorPlacement::StartRound() {
  matching_ = true;
  List([this](const std::optional<QList<CompositorWindow>>& all, const QString& error) {
    if (!all) {
      EndRound(error);
      return;
    }
    const QList<CompositorWindow> own = Own(*all);
    QList<int> unmatched;
    for (const int windowId : browser_->WindowIds()) {
      if (!matched_.contains(windowId)) {
        unmatched.append(windowId);
      }
    }
    auto round = std::make_shared<Round>();
    // Only windows without a match take part. Their frames from before any change are kept, both
    // to measure the changes against and to restore them later.
    for (const CompositorWindow& window : own) {
      if (std::find(matched_.cbegin(), matched_.cend(), window.id) == matched_.cend()) {
        round->before.insert(window.id, window);
      }
    }
    if (unmatched.isEmpty() || round->before.isEmpty()) {
      EndRound();
      return;
    }
    // With one window left on each side there is nothing to tell apart, so no width is touched.
    if (unmatched.size() == 1 && round->before.size() == 1) {
      matched_.insert(unmatched.first(), round->before.cbegin().key());
      EndRound();
      return;
    }
    round->age.start();
    // The full count is set before the first request. Counted up in the loop, it could fall to
    // zero after an early answer and start the watching with marks still to come.
    round->pending = static_cast<int>(unmatched.size());
    for (int index = 0; index < unmatched.size(); ++index) {
      const int windowId = unmatched.at(index);
      const int change = MarkOf(index);
      browser_->ChangeWidth(
          windowId, change,
          [this, round, windowId, change](std::optional<int> widthBefore, bool maximised) {
            // A window that closed meanwhile gives neither a width nor maximised. It is in neither
            // list, but still counts as answered.
            if (widthBefore) {
              round->marks.append({windowId, change, *widthBefore, QString()});
            } else if (maximised) {
              round->maximised.append(windowId);
            }
            if (--round->pending == 0) {
              Watch(round);
            }
          });
    }
  });
}

// Compares the widths with those from before the round. For a change of -10, a window that went
// from 1000 to 990 fits. Each look starts afresh, so a window caught halfway through a resize can
// still be matched later.
void CompositorPlacement::Watch(const std::shared_ptr<Round>& round) {
  List([this, round](const std::optional<QList<CompositorWindow>>& all, const QString& /*error*/) {
    bool allFound = true;
    for (Mark& mark : round->marks) {
      QStringList changedSo;
      for (const CompositorWindow& window : all.value_or(QList<CompositorWindow>())) {
        const auto before = round->before.constFind(window.id);
        if (before != round->before.cend() &&
            window.frame.width - before->frame.width == mark.change) {
          changedSo.append(window.id);
        }
      }
      // Two windows that changed by the same amount, one of them perhaps resized by the user,
      // prove nothing, so the mark stays unmatched for this look.
      mark.matchedId = changedSo.size() == 1 ? changedSo.first() : QString();
      allFound = allFound && !mark.matchedId.isEmpty();
    }
    // Half of the round's time goes to recognising the windows, which leaves the rest for putting
    // them back. With no marks at all, as when every window is maximised, this ends at the first
    // look.
    if (allFound || round->age.elapsed() >= kRoundMilliseconds / 2) {
      for (const Mark& mark : round->marks) {
        if (!mark.matchedId.isEmpty()) {
          matched_.insert(mark.windowId, mark.matchedId);
        }
      }
      // Comes after the recognised marks are in matched_, so that only the windows left over are
      // paired by order.
      MatchLeftInOrder(*round);
      GiveBack(round);
      return;
    }
    QTimer::singleShot(kWatchMilliseconds, this, [this, round] { Watch(round); });
  });
}

// Pairs the maximised and unrecognised windows by age: browser ids 7 and 3 with compositor
// sequences 12 and 5 become 3 with 5 and 7 with 12.
void CompositorPlacement::MatchLeftInOrder(const Round& round) {
  QList<int> browserWindows = round.maximised;
  for (const Mark& mark : round.marks) {
    if (!matched_.contains(mark.windowId)) {
      browserWindows.append(mark.windowId);
    }
  }
  QList<CompositorWindow> candidates;
  for (const CompositorWindow& window : round.before) {
    if (std::find(matched_.cbegin(), matched_.cend(), window.id) == matched_.cend()) {
      candidates.append(window);
    }
  }
  // With unequal numbers the order proves nothing, as one extra window would shift every pair
  // after it.
  if (browserWindows.isEmpty() || browserWindows.size() != candidates.size()) {
    return;  // a window of the browser's that is none of its browser windows
  }
  // Both count their windows in the order they were made.
  std::sort(browserWindows.begin(), browserWindows.end());
  std::sort(
      candidates.begin(), candidates.end(),
      [](const CompositorWindow& a, const CompositorWindow& b) { return a.sequence < b.sequence; });
  for (int index = 0; index < browserWindows.size(); ++index) {
    matched_.insert(browserWindows.at(index), candidates.at(index).id);
  }
}

// Undoes the marks, one request for each; maximised windows were never changed. The round goes on
// when all have been answered, and an error counts as an answer, since otherwise the queued
// requests would wait for ever.
void CompositorPlacement::GiveBack(const std::shared_ptr<Round>& round) {
  round->pending = static_cast<int>(round->marks.size());
  if (round->pending == 0) {
    EndRound();
    return;
  }
  const auto givenBack = [this, round] {
    if (--round->pending == 0) {
      WatchGivenBack(round);
    }
  };
  for (const Mark& mark : round->marks) {
    // The compositor puts a window it knows back where it stood: a client's own resize
    // may come after the compositor's next move and undo it.
    if (mark.matchedId.isEmpty()) {
      browser_->SetWidth(mark.windowId, mark.widthBefore, givenBack);
    } else {
      compositor_->MoveResizeFrame(mark.matchedId, round->before.value(mark.matchedId).frame,
                                   [givenBack](const QString& /*error*/) { givenBack(); });
    }
  }
}

// Waits until the recognised windows show their old widths again, because the queued reads
// answered next would otherwise report a marked width. The age still counts from the round's
// start, so a window that never returns holds them up only until kRoundMilliseconds.
void CompositorPlacement::WatchGivenBack(const std::shared_ptr<Round>& round) {
  List([this, round](const std::optional<QList<CompositorWindow>>& all, const QString& /*error*/) {
    bool back = true;
    for (const CompositorWindow& window : all.value_or(QList<CompositorWindow>())) {
      for (const Mark& mark : round->marks) {
        back = back && (mark.matchedId != window.id ||
                        round->before.value(window.id).frame.width == window.frame.width);
      }
    }
    if (back || round->age.elapsed() >= kRoundMilliseconds) {
      EndRound();
      return;
    }
    QTimer::singleShot(kWatchMilliseconds, this, [this, round] { WatchGivenBack(round); });
  });
}

void CompositorPlacement::EndRound(const QString& error) {
  // The flag and the queue are reset before anyone is answered: an answer may lead to a new
  // request, which must be able to start a round and queue itself without being mixed up with
  // these.
  matching_ = false;
  const QList<std::pair<int, Found>> waiting = std::exchange(waiting_, {});
  for (const auto& [windowId, found] : waiting) {
    if (!error.isEmpty()) {
      found(std::nullopt, Failure(error));
    } else {
      Find(windowId, false, found);
    }
  }
}
