/*
 * Keeps a set of bus windows in step with the tabs Chromium reports. Events from the pipe reach
 * OnEvent, which updates tabs_ and calls Sync; a sync asks for the window of each known tab, and
 * Place then moves tabs between windows, makes new windows through MoveTab and deletes those left
 * without tabs. tabs_ and windows_ describe the same layout from two sides and must change
 * together: a TabPlace names the window that holds its tab. Only one sync runs at a time, and
 * callers wait for it in syncWaiting_. EndWhenWindowless is asked wherever a tab, a window or a
 * pending opening may have been the last.
 */
#include "ChromiumSession.h"

#include <QDBusConnection>
#include <QDir>
#include <QJsonArray>
#include <QSaveFile>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "X11Placement.h"

namespace {

// Numbers the windows for the whole life of the bridge, across runs of Chromium, so that
// no two of its windows ever share a handle.
quint32 NextWindowSerial() {
  static quint32 last = 0;
  return ++last;
}

void Complain(const QString& what) {
  std::fprintf(stderr, "kafran-chromium: %s\n", qPrintable(what));
}

// The helper extension (ChromiumSession.h). Loaded from the command line, it needs no key
// and asks the person nothing; "debugger" lets it read the DevTools id of each tab, and
// its start-up listener has Chromium start the worker with every start of Chromium.
constexpr char kHelperManifest[] = R"json({
  "manifest_version": 3,
  "name": "Kafran: karty na wierzchu",
  "version": "1",
  "description": "Mówi mostowi kafran-chromium, która karta każdego okna jest na wierzchu.",
  "background": {"service_worker": "kafran-active-tabs.js"},
  "permissions": ["tabs", "debugger"]
}
)json";
// The global function must keep the name in kActiveTabsCall, which ActiveTabs evaluates. The file
// is written under kHelperScript, a name the manifest repeats as plain text, so the two must
// change together.
constexpr char kHelperWorker[] =
    R"js(// kafran-chromium evaluates kafranActiveTabs() here: the DevTools target ids of the
// tabs in front in every window, minimised ones included.
chrome.runtime.onStartup.addListener(() => {});
globalThis.kafranActiveTabs = async () => {
  const [targets, tabs] = await Promise.all([
    chrome.debugger.getTargets(),
    chrome.tabs.query({active: true}),
  ]);
  const active = new Set(tabs.map((tab) => tab.id));
  return targets.filter((target) => active.has(target.tabId)).map((target) => target.id);
};
)js";

// QSaveFile puts the new text in place only at commit, so a failed write leaves an earlier file as
// it was.
bool WriteFile(const QString& path, const char* text) {
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(text) >= 0 && file.commit();
}

// Only pages are windows' tabs; a docked DevTools is a page as well, but belongs to
// Chromium's own tools.
bool IsTab(const QJsonObject& info) {
  return info.value(QStringLiteral("type")).toString() == QLatin1String("page") &&
         !info.value(QStringLiteral("url")).toString().startsWith(QLatin1String("devtools://"));
}

// Compares the two ends of the address, as the extension's id stands between them. The slash keeps
// out a longer file name that merely ends alike.
bool IsHelper(const QJsonObject& info) {
  const QString url = info.value(QStringLiteral("url")).toString();
  return info.value(QStringLiteral("type")).toString() == QLatin1String("service_worker") &&
         url.startsWith(QLatin1String("chrome-extension://")) &&
         url.endsWith(QLatin1Char('/') + QLatin1String(ChromiumSession::kHelperScript));
}

}  // namespace

QString ChromiumSession::WriteHelper(const QString& profile) {
  QString folder = profile + QLatin1Char('/') + QLatin1String(kHelperFolder);
  if (!QDir().mkpath(folder) ||
      !WriteFile(folder + QStringLiteral("/manifest.json"), kHelperManifest) ||
      !WriteFile(folder + QLatin1Char('/') + QLatin1String(kHelperScript), kHelperWorker)) {
    return QString();
  }
  return folder;
}

ChromiumSession::ChromiumSession(const QString& program, const QStringList& arguments,
                                 const QString& profile, QObject* parent)
    : QObject(parent), process_(new ChromiumProcess(program, arguments, profile, this)) {
  // The windows go first, so that whoever hears Ended finds none of them left and the waiting
  // callers already answered.
  connect(process_, &ChromiumProcess::Finished, this, [this] {
    DropWindows();
    Q_EMIT Ended();
  });
  syncTimer_.setInterval(kSyncIntervalMilliseconds);
  connect(&syncTimer_, &QTimer::timeout, this, [this] {
    // A tick during a sync would set syncAgain_ and make those waiting sit through a second round.
    if (!tabs_.isEmpty() && !syncing_) {
      Sync();
    }
  });
}

bool ChromiumSession::Start(QString* error) {
  if (!process_->Start(error)) {
    return false;
  }
  // The process id and the pipe exist only from here on. The id and the placement answer are set
  // before any window is made, since MoveTab hands both on to the windows.
  shadows_.SetProcess(process_->ProcessId());
  placementRefusal_ = X11PlacementRefusal(QDBusConnection::sessionBus());
  DevToolsPipe* pipe = process_->Pipe();
  connect(pipe, &DevToolsPipe::EventReceived, this, &ChromiumSession::OnEvent);
  // A Chromium that has let go of its pipe can no longer be reached, so it is ended.
  connect(pipe, &DevToolsPipe::Closed, this, [this] {
    // Finished follows later and calls DropWindows again, which then finds nothing left to do.
    DropWindows();
    process_->End();
  });
  // Chromium answers by announcing the targets it already has as well as later ones, so OnEvent
  // must be connected before this is sent.
  pipe->Send(QStringLiteral("Target.setDiscoverTargets"),
             QJsonObject{{QStringLiteral("discover"), true}}, QString(),
             [](const QJsonObject&, const QString& failure) {
               if (!failure.isEmpty()) {
                 Complain(QStringLiteral("Chromium does not report its windows: ") + failure);
               }
             });
  syncTimer_.start();
  return true;
}

bool ChromiumSession::IsTakingRequests() const {
  // IsRunning comes first because the pipe is valid only once Chromium has started.
  return process_->IsRunning() && process_->Pipe()->IsOpen() && !ending_;
}

void ChromiumSession::OpenWindow(const QString& address,
                                 std::function<void(const QString& error)> done) {
  // Counted before the request goes out: if the last other window closes meanwhile,
  // EndWhenWindowless must not end Chromium under the new one. Both outcomes below count it down
  // again.
  ++windowsOpening_;
  // In the background, so that the program that asked for it (Kafran) keeps the focus.
  process_->Pipe()->Send(
      QStringLiteral("Target.createTarget"),
      QJsonObject{{QStringLiteral("url"), address},
                  {QStringLiteral("newWindow"), true},
                  {QStringLiteral("background"), true},
                  {QStringLiteral("focus"), false}},
      QString(),
      [this, address, done = std::move(done)](const QJsonObject& result, const QString& error) {
        if (!error.isEmpty()) {
          --windowsOpening_;
          done(error);
          EndWhenWindowless();
          return;
        }
        // The targetCreated event may add the same tab before or after this answer; AddTab ignores
        // the second.
        AddTab(result.value(QStringLiteral("targetId")).toString(), address);
        // done runs before EndWhenWindowless, so a further window that it opens at once is already
        // counted.
        Sync([this, done] {
          --windowsOpening_;
          done(QString());
          EndWhenWindowless();
        });
      });
}

void ChromiumSession::OnEvent(const QString& method, const QJsonObject& params,
                              const QString& /*sessionId*/) {
  // targetDestroyed and detachedFromTarget carry no targetInfo, so both values are empty there and
  // those branches read their ids from params.
  const QJsonObject info = params.value(QStringLiteral("targetInfo")).toObject();
  const QString targetId = info.value(QStringLiteral("targetId")).toString();
  if (method == QLatin1String("Target.targetCreated") ||
      method == QLatin1String("Target.targetDestroyed")) {
    // Stops CatchUp from relying on the last sync, however recent.
    announced_ = true;
  }
  if (method == QLatin1String("Target.targetCreated")) {
    if (IsTab(info)) {
      AddTab(targetId, info.value(QStringLiteral("url")).toString());
    } else if (IsHelper(info) && helperTarget_.isEmpty()) {
      AttachHelper(targetId);
    }
    // A new window of Chromium's brings targets of Chromium's own with it.
    Sync();
  } else if (method == QLatin1String("Target.targetInfoChanged")) {
    const QString address = info.value(QStringLiteral("url")).toString();
    // While a navigation starts, the address is empty for a moment; the window still
    // shows the old one.
    const auto tab = tabs_.find(targetId);
    if (address.isEmpty() || tab == tabs_.end()) {
      return;
    }
    tab->address = address;
    // No window is found while the tab's windowId is -1; MoveTab hands over the address kept in
    // tabs_ later.
    if (ChromiumWindow* window = windows_.value(tab->windowId)) {
      window->SetTabAddress(targetId, address);
    }
  } else if (method == QLatin1String("Target.targetDestroyed")) {
    const QString destroyed = params.value(QStringLiteral("targetId")).toString();
    // Cleared so that a worker started again is attached to when its targetCreated comes.
    if (destroyed == helperTarget_) {
      helperTarget_.clear();
      helperSession_.clear();
    }
    OnTargetDestroyed(destroyed);
    Sync();
  } else if (method == QLatin1String("Target.detachedFromTarget")) {
    const QString pageSession = params.value(QStringLiteral("sessionId")).toString();
    if (pageSession == helperSession_) {
      helperTarget_.clear();
      helperSession_.clear();
    }
    // Which window holds the session is not known here, so each is told.
    for (ChromiumWindow* window : std::as_const(windows_)) {
      window->ForgetSession(pageSession);
    }
  }
}

void ChromiumSession::AttachHelper(const QString& targetId) {
  // Set before the answer comes, so that a second announcement does not attach twice and the
  // answer can tell whether the worker is still the same.
  helperTarget_ = targetId;
  process_->Pipe()->Send(
      QStringLiteral("Target.attachToTarget"),
      QJsonObject{{QStringLiteral("targetId"), targetId}, {QStringLiteral("flatten"), true}},
      QString(), [this, targetId](const QJsonObject& result, const QString& error) {
        if (helperTarget_ != targetId) {
          return;  // gone meanwhile
        }
        if (!error.isEmpty()) {
          helperTarget_.clear();
          Complain(QStringLiteral("the bridge's extension cannot be reached: ") + error);
          return;
        }
        helperSession_ = result.value(QStringLiteral("sessionId")).toString();
      });
}

void ChromiumSession::ActiveTabs(
    std::function<void(const std::optional<QStringList>& targetIds)> ready) {
  // ready can run before this returns. nullopt means that nothing could be learnt, while an empty
  // list means that Chromium named no tab.
  if (helperSession_.isEmpty() || !IsTakingRequests()) {
    ready(std::nullopt);
    return;
  }
  process_->Pipe()->Send(
      QStringLiteral("Runtime.evaluate"),
      QJsonObject{{QStringLiteral("expression"), QLatin1String(kActiveTabsCall)},
                  {QStringLiteral("awaitPromise"), true},
                  {QStringLiteral("returnByValue"), true}},
      helperSession_, [ready = std::move(ready)](const QJsonObject& result, const QString& error) {
        // Runtime.evaluate wraps the value in an object of its own, and reports a thrown exception
        // inside a successful answer, hence the check for exceptionDetails as well as error.
        const QJsonValue value =
            result.value(QStringLiteral("result")).toObject().value(QStringLiteral("value"));
        if (!error.isEmpty() || result.contains(QStringLiteral("exceptionDetails")) ||
            !value.isArray()) {
          ready(std::nullopt);
          return;
        }
        QStringList targetIds;
        for (const auto& id : value.toArray()) {
          targetIds.append(id.toString());
        }
        ready(targetIds);
      });
}

void ChromiumSession::AddTab(const QString& targetId, const QString& address) {
  // A known tab keeps its first order and its window.
  if (!targetId.isEmpty() && !tabs_.contains(targetId)) {
    tabs_.insert(targetId, {address, -1, ++lastTabOrder_});
  }
}

void ChromiumSession::OnTargetDestroyed(const QString& targetId) {
  const auto tab = tabs_.find(targetId);
  if (tab == tabs_.end()) {
    return;
  }
  // Looked up before the erase, which ends the iterator's validity.
  ChromiumWindow* window = windows_.value(tab->windowId);
  tabs_.erase(tab);
  if (window != nullptr) {
    window->TakeTab(targetId);
  }
  CloseTablessWindows();
  EndWhenWindowless();
}

void ChromiumSession::Sync(std::function<void()> then) {
  if (then) {
    syncWaiting_.append(std::move(then));
  }
  // The running sync may have had its answers before the change that led here, so one more must
  // follow it. Further calls in the meantime share that one.
  if (syncing_) {
    syncAgain_ = true;
    return;
  }
  StartSync();
}

void ChromiumSession::CatchUp(std::function<void()> then) {
  // With nothing announced, 40 ms after a sync then runs at once, inside this call; at 100 ms
  // Chromium is asked again. sinceSync_ is not valid until a first sync has ended.
  if (!syncing_ && !announced_ && sinceSync_.isValid() &&
      sinceSync_.elapsed() < kFreshSyncMilliseconds) {
    then();
    return;
  }
  Sync(std::move(then));
}

void ChromiumSession::StartSync() {
  syncing_ = true;
  // Both are cleared before the questions go out, so that whatever comes during this sync sets
  // them again.
  syncAgain_ = false;
  announced_ = false;
  struct Answers {
    QHash<QString, int> windowOfTab;
    QList<QString> windowless;
    qsizetype unanswered = 0;
  };
  auto answers = std::make_shared<Answers>();
  const QList<QString> targets = tabs_.keys();
  answers->unanswered = targets.size();
  const auto finish = [this, answers] {
    // syncing_ is still true here, so a Sync asked for while tabs are being placed only marks
    // another round instead of starting one inside this one.
    Place(answers->windowOfTab, answers->windowless);
    syncing_ = false;
    sinceSync_.start();
    // Taken out first, because a callback may call Sync and add to the list. When Chromium takes
    // no more requests, they are run without another round, so that no caller is left waiting.
    const QList<std::function<void()>> waiting = std::exchange(syncWaiting_, {});
    if (syncAgain_ && IsTakingRequests()) {
      // What came meanwhile is answered by the next sync, which starts now.
      syncWaiting_ = waiting;
      StartSync();
      return;
    }
    for (const auto& then : waiting) {
      then();
    }
  };
  // With nothing to ask, finish still runs, from the event loop, so that Place can close windows
  // and the callers get their turn.
  if (targets.isEmpty() || !IsTakingRequests()) {
    QTimer::singleShot(0, this, finish);
    return;
  }
  for (const QString& targetId : targets) {
    process_->Pipe()->Send(
        QStringLiteral("Browser.getWindowForTarget"),
        QJsonObject{{QStringLiteral("targetId"), targetId}}, QString(),
        [answers, finish, targetId](const QJsonObject& result, const QString& error) {
          // A tab that has gone meanwhile is left to its own event.
          if (error.isEmpty()) {
            answers->windowOfTab.insert(targetId, result.value(QStringLiteral("windowId")).toInt());
          } else {
            answers->windowless.append(targetId);
          }
          // Errors count as answers too: with three tabs, the third answer of either kind ends the
          // sync.
          if (--answers->unanswered == 0) {
            finish();
          }
        });
  }
}

void ChromiumSession::Place(const QHash<QString, int>& windowOfTab,
                            const QList<QString>& windowless) {
  for (const QString& targetId : windowless) {
    const auto tab = tabs_.find(targetId);
    // A tab that already has a window keeps it when the question fails; only one never placed is
    // marked.
    if (tab != tabs_.end() && tab->windowId == -1) {
      tab->windowless = true;
    }
  }
  // In the order the tabs appeared, so that windows join the bus in the order they
  // opened.
  QMap<quint64, QString> byOrder;
  // tabs_ is a hash without a useful order; the map sorts by the number AddTab gave, which no two
  // tabs share.
  for (auto tab = tabs_.cbegin(); tab != tabs_.cend(); ++tab) {
    byOrder.insert(tab->order, tab.key());
  }
  for (const QString& targetId : std::as_const(byOrder)) {
    // A tab that appeared after the questions went out has no answer here and waits for the next
    // sync.
    const auto found = windowOfTab.constFind(targetId);
    if (found != windowOfTab.cend()) {
      tabs_[targetId].windowless = false;
      if (tabs_.value(targetId).windowId != *found) {
        MoveTab(targetId, *found);
      }
    }
  }
  // Only after all the moves: when windows 1 and 2 swap their only tabs, window 1 is empty for a
  // moment and must survive until the second tab arrives.
  CloseTablessWindows();
  EndWhenWindowless();
}

void ChromiumSession::MoveTab(const QString& targetId, int windowId) {
  TabPlace& place = tabs_[targetId];
  ChromiumWindow::Tab tab{targetId, place.address, QString()};
  // The Tab the old window held is carried over whole; the one built above serves a tab that had
  // no window.
  if (ChromiumWindow* from = windows_.value(place.windowId)) {
    if (std::optional<ChromiumWindow::Tab> taken = from->TakeTab(targetId)) {
      tab = *taken;
    }
  }
  // Stays -1 if the new window cannot join the bus, so the next sync tries again, and until then
  // EndWhenWindowless counts the tab as on its way.
  place.windowId = -1;
  ChromiumWindow* to = windows_.value(windowId);
  if (to == nullptr) {
    to = new ChromiumWindow(
        process_->Pipe(), windowId, NextWindowSerial(),
        [this](std::function<void()> then, bool force) {
          // A forced request asks Chromium anew; the others accept a recent sync.
          if (force) {
            Sync(std::move(then));
          } else {
            CatchUp(std::move(then));
          }
        },
        [this](std::function<void(const std::optional<QStringList>&)> ready) {
          ActiveTabs(std::move(ready));
        },
        &shadows_, placementRefusal_, this);
    QString error;
    if (!to->JoinBus(&error)) {
      Complain(QStringLiteral("a window cannot join the bus: ") + error);
      delete to;
      return;
    }
    windows_.insert(windowId, to);
    // Never reset, so that an empty windows_ means "all closed" and not "none opened yet".
    hadWindows_ = true;
  }
  to->PutTab(std::move(tab));
  place.windowId = windowId;
}

void ChromiumSession::CloseTablessWindows() {
  for (auto window = windows_.begin(); window != windows_.end();) {
    if ((*window)->HasTabs()) {
      ++window;
    } else {
      delete *window;
      window = windows_.erase(window);
    }
  }
}

void ChromiumSession::EndWhenWindowless() {
  // A tab still without an answer may yet bring a window, so it holds the end back; a page marked
  // windowless does not.
  const bool tabsOnTheirWay = std::any_of(tabs_.cbegin(), tabs_.cend(), [](const TabPlace& tab) {
    return tab.windowId == -1 && !tab.windowless;
  });
  if (!hadWindows_ || !windows_.isEmpty() || tabsOnTheirWay || windowsOpening_ > 0 ||
      !IsTakingRequests()) {
    return;
  }
  // Makes IsTakingRequests false, so Browser.close is sent once and no sync asks anything more.
  // Its answer is not needed: the closing pipe or the end of the process leads to DropWindows.
  ending_ = true;
  syncTimer_.stop();
  process_->Pipe()->Send(QStringLiteral("Browser.close"), QJsonObject(), QString(),
                         [](const QJsonObject&, const QString&) {});
}

void ChromiumSession::DropWindows() {
  syncTimer_.stop();
  qDeleteAll(windows_);
  windows_.clear();
  tabs_.clear();
  // Run last, with the windows and tabs already gone, so that no request stays unanswered when
  // Chromium ends in the middle of a sync.
  const QList<std::function<void()>> waiting = std::exchange(syncWaiting_, {});
  for (const auto& then : waiting) {
    then();
  }
}
