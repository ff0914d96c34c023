#include "ChromiumSession.h"

#include <cstdio>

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

// Only pages are windows' tabs; a docked DevTools is a page as well, but belongs to
// Chromium's own tools.
bool IsTab(const QJsonObject& info) {
  return info.value(QStringLiteral("type")).toString() == QLatin1String("page") &&
         !info.value(QStringLiteral("url")).toString().startsWith(QLatin1String("devtools://"));
}

}  // namespace

ChromiumSession::ChromiumSession(const QString& program, const QStringList& arguments,
                                 QObject* parent)
    : QObject(parent), process_(new ChromiumProcess(program, arguments, this)) {
  connect(process_, &ChromiumProcess::Finished, this, [this] {
    DropWindows();
    Q_EMIT Ended();
  });
}

bool ChromiumSession::Start(QString* error) {
  if (!process_->Start(error)) {
    return false;
  }
  DevToolsPipe* pipe = process_->Pipe();
  connect(pipe, &DevToolsPipe::EventReceived, this, &ChromiumSession::OnEvent);
  // A Chromium that has let go of its pipe can no longer be reached, so it is ended.
  connect(pipe, &DevToolsPipe::Closed, this, [this] {
    DropWindows();
    process_->End();
  });
  pipe->Send(QStringLiteral("Target.setDiscoverTargets"),
             QJsonObject{{QStringLiteral("discover"), true}}, QString(),
             [](const QJsonObject&, const QString& failure) {
               if (!failure.isEmpty()) {
                 Complain(QStringLiteral("Chromium does not report its windows: ") + failure);
               }
             });
  return true;
}

bool ChromiumSession::IsTakingRequests() const {
  return process_->IsRunning() && process_->Pipe()->IsOpen() && !ending_;
}

void ChromiumSession::OpenWindow(const QString& address,
                                 std::function<void(const QString& error)> done) {
  ++windowsOpening_;
  process_->Pipe()->Send(
      QStringLiteral("Target.createTarget"),
      QJsonObject{{QStringLiteral("url"), address}, {QStringLiteral("newWindow"), true}}, QString(),
      [this, done = std::move(done)](const QJsonObject&, const QString& error) {
        --windowsOpening_;
        done(error);
        EndWhenWindowless();
      });
}

void ChromiumSession::OnEvent(const QString& method, const QJsonObject& params,
                              const QString& /*sessionId*/) {
  const QJsonObject info = params.value(QStringLiteral("targetInfo")).toObject();
  const QString targetId = method == QLatin1String("Target.targetDestroyed")
                               ? params.value(QStringLiteral("targetId")).toString()
                               : info.value(QStringLiteral("targetId")).toString();
  if (method == QLatin1String("Target.targetCreated")) {
    OnTargetCreated(info);
  } else if (method == QLatin1String("Target.targetInfoChanged")) {
    const QString address = info.value(QStringLiteral("url")).toString();
    // While a navigation starts, the address is empty for a moment; the window still
    // shows the old one.
    if (address.isEmpty()) {
      return;
    }
    if (unplacedTargets_.contains(targetId)) {
      unplacedTargets_.insert(targetId, address);
    } else if (ChromiumWindow* window = windows_.value(windowOfTarget_.value(targetId, -1))) {
      window->SetTabAddress(targetId, address);
    }
  } else if (method == QLatin1String("Target.targetDestroyed")) {
    OnTargetDestroyed(targetId);
  } else if (method == QLatin1String("Target.detachedFromTarget")) {
    const QString pageSession = params.value(QStringLiteral("sessionId")).toString();
    for (ChromiumWindow* window : std::as_const(windows_)) {
      window->ForgetSession(pageSession);
    }
  }
}

void ChromiumSession::OnTargetCreated(const QJsonObject& info) {
  if (!IsTab(info)) {
    return;
  }
  const QString targetId = info.value(QStringLiteral("targetId")).toString();
  unplacedTargets_.insert(targetId, info.value(QStringLiteral("url")).toString());
  // Chromium answers in the order it was asked, so windows join the bus in the order
  // their first tabs appeared.
  process_->Pipe()->Send(QStringLiteral("Browser.getWindowForTarget"),
                         QJsonObject{{QStringLiteral("targetId"), targetId}}, QString(),
                         [this, targetId](const QJsonObject& result, const QString& error) {
                           if (!error.isEmpty()) {
                             unplacedTargets_.remove(targetId);
                             EndWhenWindowless();
                             return;
                           }
                           PlaceTarget(targetId, result.value(QStringLiteral("windowId")).toInt());
                         });
}

void ChromiumSession::PlaceTarget(const QString& targetId, int windowId) {
  if (!unplacedTargets_.contains(targetId)) {
    return;  // closed in the meantime
  }
  const QString address = unplacedTargets_.take(targetId);
  ChromiumWindow* window = windows_.value(windowId);
  if (window == nullptr) {
    window = new ChromiumWindow(process_->Pipe(), windowId, NextWindowSerial(), this);
    QString error;
    if (!window->JoinBus(&error)) {
      Complain(QStringLiteral("a window cannot join the bus: ") + error);
      delete window;
      EndWhenWindowless();
      return;
    }
    windows_.insert(windowId, window);
    hadWindows_ = true;
  }
  window->AddTab(targetId, address);
  windowOfTarget_.insert(targetId, windowId);
}

void ChromiumSession::OnTargetDestroyed(const QString& targetId) {
  unplacedTargets_.remove(targetId);
  const int windowId = windowOfTarget_.value(targetId, -1);
  windowOfTarget_.remove(targetId);
  ChromiumWindow* window = windows_.value(windowId);
  if (window != nullptr && window->RemoveTab(targetId) && !window->HasTabs()) {
    windows_.remove(windowId);
    delete window;
  }
  EndWhenWindowless();
}

void ChromiumSession::EndWhenWindowless() {
  if (!hadWindows_ || !windows_.isEmpty() || !unplacedTargets_.isEmpty() || windowsOpening_ > 0 ||
      !IsTakingRequests()) {
    return;
  }
  ending_ = true;
  process_->Pipe()->Send(QStringLiteral("Browser.close"), QJsonObject(), QString(),
                         [](const QJsonObject&, const QString&) {});
}

void ChromiumSession::DropWindows() {
  qDeleteAll(windows_);
  windows_.clear();
  windowOfTarget_.clear();
  unplacedTargets_.clear();
}
