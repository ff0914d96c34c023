#include "ChromiumWindow.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QJsonValue>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <cstdio>
#include <memory>
#include <optional>

#include "BrowserBusJoin.h"
#include "BrowserWindowCalls.h"
#include "BrowserWindowValues.h"
#include "BusProtocol.h"

namespace {

// Chromium refused a DevTools command, or went away before answering it.
const QString kChromiumFailed = QStringLiteral("pl.kafran.InternetExplorer.Error.Chromium");
// The window has closed while the call waited, or Chromium no longer knows it.
const QString kGone = QStringLiteral("pl.kafran.InternetExplorer.Error.Gone");
const QString kGoneText = QStringLiteral("okna już nie ma");

// Chromium's own texts come after a sentence of the bridge's, so they are kept shorter.
constexpr qsizetype kLongestChromiumText = 100;

// Kafran shows the text after its own sentence, so it is short and Polish.
const QString kNoBarSwitches =
    QStringLiteral("Chromium nie pozwala ukryć ani pokazać pasków jednego okna.");

// How long a tab may take to say whether it is on screen: a page busy with a script
// answers late, and is then taken as not in front.
constexpr int kVisibilityWaitMilliseconds = 500;

// The DevTools name of a frame property's bound.
QString BoundOf(const QString& property) {
  return property.toLower();
}

// Whether the call writes one edge of the frame.
bool IsEdgeWrite(const QDBusMessage& message) {
  return message.interface() == kPropertiesInterface && message.member() == QLatin1String("Set") &&
         IsBoundsProperty(message.arguments().value(1).toString());
}

QVariant Wrapped(const QVariant& value) {
  return QVariant::fromValue(QDBusVariant(value));
}

}  // namespace

ChromiumWindow::ChromiumWindow(DevToolsPipe* pipe, int windowId, quint32 serial, Sync sync,
                               ActiveTabs activeTabs, QObject* parent)
    : QDBusVirtualObject(parent),
      pipe_(pipe),
      windowId_(windowId),
      serial_(serial),
      sync_(std::move(sync)),
      activeTabs_(std::move(activeTabs)),
      connectionName_(QStringLiteral("kafran-chromium-window-%1").arg(serial)),
      connection_(connectionName_) {
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMilliseconds);
  connect(&settle_, &QTimer::timeout, this, &ChromiumWindow::Settle);
  gather_.setSingleShot(true);
  gather_.setInterval(kGatherMilliseconds);
  connect(&gather_, &QTimer::timeout, this, [this] { SendAsked(std::nullopt); });
}

ChromiumWindow::~ChromiumWindow() {
  const QList<Call> waiting = waiting_.values();
  for (const Call& call : waiting) {
    Fail(call, kGone, kGoneText);
  }
  if (connection_.isConnected() && !waiting.isEmpty()) {
    // A call of the connection's own goes out after the answers and waits for the bus,
    // so that they are not lost with the connection.
    connection_.interface()->serviceOwner(connection_.baseService());
  }
  QDBusConnection::disconnectFromBus(connectionName_);
}

qlonglong ChromiumWindow::Handle() const {
  return BrowserWindowHandle(serial_);
}

bool ChromiumWindow::JoinBus(QString* error) {
  return BrowserBusJoin(this, connectionName_, serial_,
                        QStringLiteral("%1chromium%2window%3")
                            .arg(QLatin1String(kBrowserNamePrefix))
                            .arg(QCoreApplication::applicationPid())
                            .arg(serial_))
      .JoinNow(&connection_, error);
}

void ChromiumWindow::PutTab(Tab tab) {
  tabs_.append(std::move(tab));
}

std::optional<ChromiumWindow::Tab> ChromiumWindow::TakeTab(const QString& targetId) {
  for (qsizetype i = 0; i < tabs_.size(); ++i) {
    if (tabs_.at(i).targetId == targetId) {
      return tabs_.takeAt(i);
    }
  }
  return std::nullopt;
}

void ChromiumWindow::SetTabAddress(const QString& targetId, const QString& address) {
  Tab* tab = FindTab(targetId);
  if (tab == nullptr || (!tab->leaving.isEmpty() && address == tab->leaving)) {
    return;
  }
  tab->leaving.clear();
  tab->address = address;
}

void ChromiumWindow::SetTabNavigating(const QString& targetId, const QString& address) {
  if (Tab* tab = FindTab(targetId)) {
    tab->leaving = tab->address == address ? QString() : tab->address;
    tab->address = address;
  }
}

void ChromiumWindow::ForgetSession(const QString& sessionId) {
  for (Tab& tab : tabs_) {
    if (tab.sessionId == sessionId) {
      tab.sessionId.clear();
    }
  }
}

ChromiumWindow::Tab* ChromiumWindow::FindTab(const QString& targetId) {
  for (Tab& tab : tabs_) {
    if (tab.targetId == targetId) {
      return &tab;
    }
  }
  return nullptr;
}

QString ChromiumWindow::AddressOf(const QString& targetId) const {
  for (const Tab& tab : tabs_) {
    if (tab.targetId == targetId) {
      // A new window of Chromium's own (its first, or Ctrl+N) shows a new-tab page: blank,
      // as Kafran's arrange looks for.
      return ReadsAsBlank(tab.address) ? QStringLiteral("about:blank") : tab.address;
    }
  }
  return QString();
}

QString ChromiumWindow::introspect(const QString& /*path*/) const {
  return BrowserWindowIntrospection();
}

bool ChromiumWindow::handleMessage(const QDBusMessage& message,
                                   const QDBusConnection& /*connection*/) {
  if (message.interface() == kIntrospectableInterface) {
    // QtDBus builds the document from introspect().
    return false;
  }
  const Call call{++lastCallId_, message};
  if (message.isReplyRequired()) {
    waiting_.insert(call.id, call);
  }
  // A write of one edge adds to the rectangle being gathered; anything else sends it
  // first, so that it comes after it in Chromium.
  if (gather_.isActive() && !IsEdgeWrite(message)) {
    gather_.stop();
    SendAsked(std::nullopt);
  }
  if (!refused_.isEmpty()) {
    FailChromium(call, QStringLiteral("Chromium nie przesunął okna"),
                 std::exchange(refused_, QString()));
    return true;
  }
  QPointer<ChromiumWindow> self(this);
  // A read of what is on screen first lets the session catch up with tabs that moved to
  // or from this window; the handle and the bars need no Chromium.
  const auto afterCatchingUp = [this, self](std::function<void()> read) {
    sync_(
        [self, read = std::move(read)] {
          if (self != nullptr) {
            read();
          }
        },
        false);
  };
  RouteBrowserWindowCall(
      message,
      {.get =
           [this, call, afterCatchingUp](const QString& property) {
             if (property == QLatin1String("LocationURL") || IsBoundsProperty(property)) {
               afterCatchingUp([this, call, property] { Get(call, property); });
             } else {
               Get(call, property);
             }
           },
       .getAll = [this, call, afterCatchingUp] { afterCatchingUp([this, call] { GetAll(call); }); },
       .setBound = [this, call](const QString& property,
                                int value) { SetBound(call, BoundOf(property), value); },
       .navigate = [this, call](const QString&) { Navigate(call); },
       .close = [this] { Close(); },
       .reply = [this, call] { Reply(call); },
       .fail = [this, call](const QString& name, const QString& text) { Fail(call, name, text); },
       .noBarSwitches = kNoBarSwitches});
  return true;
}

void ChromiumWindow::Get(const Call& call, const QString& property) {
  QPointer<ChromiumWindow> self(this);
  if (property == QLatin1String("LocationURL")) {
    WithFrontTab([self, call](const QString& front) {
      if (self != nullptr) {
        self->Reply(call, Wrapped(self->AddressOf(front)));
      }
    });
  } else if (property == QLatin1String("HWND")) {
    Reply(call, Wrapped(Handle()));
  } else if (const std::optional<bool> shown = BarShown(property)) {
    Reply(call, Wrapped(BarValue(property, *shown)));
  } else if (IsBoundsProperty(property)) {
    WithBounds([self, call, property](const QJsonObject& bounds, const QString& error) {
      if (self == nullptr) {
        return;
      }
      if (!error.isEmpty()) {
        self->FailChromium(call, QStringLiteral("Chromium nie podał położenia okna"), error);
        return;
      }
      self->Reply(call, Wrapped(bounds.value(BoundOf(property)).toInt()));
    });
  } else {
    Fail(call, kUnknownProperty, QStringLiteral("No such property: %1").arg(property));
  }
}

void ChromiumWindow::GetAll(const Call& call) {
  // The front tab and the bounds are asked for together, and the answer goes once both
  // have come.
  struct Parts {
    std::optional<QString> front;
    std::optional<QJsonObject> bounds;
  };
  auto parts = std::make_shared<Parts>();
  QPointer<ChromiumWindow> self(this);
  const auto answer = [self, call, parts] {
    if (self == nullptr || !parts->front || !parts->bounds) {
      return;
    }
    QVariantMap all;
    all.insert(QStringLiteral("LocationURL"), self->AddressOf(*parts->front));
    all.insert(QStringLiteral("HWND"), self->Handle());
    for (const char* property : {"Left", "Top", "Width", "Height"}) {
      all.insert(QLatin1String(property),
                 parts->bounds->value(BoundOf(QLatin1String(property))).toInt());
    }
    for (const QString& bar : BarProperties()) {
      all.insert(bar, BarValue(bar, *BarShown(bar)));
    }
    self->Reply(call, all);
  };
  WithBounds([self, call, parts, answer](const QJsonObject& bounds, const QString& error) {
    if (self == nullptr) {
      return;
    }
    if (!error.isEmpty()) {
      self->FailChromium(call, QStringLiteral("Chromium nie podał położenia okna"), error);
      return;
    }
    parts->bounds = bounds;
    answer();
  });
  WithFrontTab([parts, answer](const QString& front) {
    parts->front = front;
    answer();
  });
}

// The four edges of one arrange come together as one rectangle, sent once: the size
// first, at the place the window stands, then the place. Sent edge by edge, a window
// that a write had already moved partly off the screen grew there, a window manager
// (openbox) pushed it back onto the screen, and Chromium, still believing it where it
// was sent, skipped the move back. A write that completes the four edges since the last
// rectangle sent sends it, and answers with what Chromium made of it; any other write
// answers at once and the rectangle goes kGatherMilliseconds after it, or with the next
// call on the window, which answers a refusal of that rectangle instead of itself.
void ChromiumWindow::SetBound(const Call& call, const QString& bound, int value) {
  const auto write = [this, call, bound, value] {
    asked_.insert(bound, value);
    askedAge_.start();
    gathered_.insert(bound);
    if (gathered_.size() == kEdges) {
      gather_.stop();
      SendAsked(call);
    } else {
      Reply(call);
      gather_.start();
    }
  };
  if (!asked_.isEmpty() && askedAge_.elapsed() < kAskedLifetimeMilliseconds) {
    write();
    return;
  }
  QPointer<ChromiumWindow> self(this);
  WithBounds([self, call, write](const QJsonObject& bounds, const QString& error) {
    if (self == nullptr) {
      return;
    }
    if (!error.isEmpty()) {
      self->FailChromium(call, QStringLiteral("Chromium nie podał położenia okna"), error);
      return;
    }
    // Writes sent together all wait for the one answer; the first starts the rectangle,
    // and the others change it.
    if (self->asked_.isEmpty() || self->askedAge_.elapsed() >= kAskedLifetimeMilliseconds) {
      QJsonObject rectangle;
      for (const char* edge : {"left", "top", "width", "height"}) {
        rectangle.insert(QLatin1String(edge), bounds.value(QLatin1String(edge)));
      }
      self->sent_ = rectangle;
      self->asked_ = rectangle;
      self->normal_ =
          bounds.value(QStringLiteral("windowState")).toString() == QLatin1String("normal");
    }
    write();
  });
}

void ChromiumWindow::SendAsked(const std::optional<Call>& call) {
  gathered_.clear();
  QPointer<ChromiumWindow> self(this);
  const QJsonObject to = asked_;
  // Sent before the rectangle last sent changes: the parts that do not change are left out.
  SendRectangle(sent_, to, [self, call](const QString& error) {
    if (self == nullptr) {
      return;
    }
    if (!error.isEmpty()) {
      // What Chromium refused is not asked for again with the next edge.
      self->asked_ = QJsonObject();
      if (call) {
        self->FailChromium(*call, QStringLiteral("Chromium nie przesunął okna"), error);
      } else {
        self->refused_ = error;
      }
      return;
    }
    if (call) {
      self->Reply(*call);
    }
    self->settle_.start();
  });
  sent_ = to;
  corrections_ = 0;
}

// The size goes first and the place after it: a window manager (openbox) pushes a window
// that grows past the screen's edge back onto it, but lets a window be moved partly off
// the screen. What does not change is not sent: each command costs Chromium a moment.
void ChromiumWindow::SendRectangle(const QJsonObject& from, const QJsonObject& to,
                                   const std::function<void(const QString& error)>& done) {
  bounds_ = QJsonObject();
  const auto changed = [&from, &to](const char* edge) {
    return from.value(QLatin1String(edge)) != to.value(QLatin1String(edge));
  };
  QList<QJsonObject> steps;
  // A maximised, minimised or full-screen window keeps its bounds until it is normal
  // again; asking for the normal state with the size restores it first. Only then: the
  // state costs Chromium a wait for the window even when it does not change.
  if (!normal_ || changed("width") || changed("height")) {
    QJsonObject size{{QStringLiteral("width"), to.value(QStringLiteral("width"))},
                     {QStringLiteral("height"), to.value(QStringLiteral("height"))}};
    if (!normal_) {
      size.insert(QStringLiteral("windowState"), QStringLiteral("normal"));
    }
    steps.append(size);
  }
  if (changed("left") || changed("top")) {
    steps.append({{QStringLiteral("left"), to.value(QStringLiteral("left"))},
                  {QStringLiteral("top"), to.value(QStringLiteral("top"))}});
  }
  if (steps.isEmpty()) {
    done(QString());
    return;
  }
  auto failure = std::make_shared<QString>();
  QPointer<ChromiumWindow> self(this);
  for (qsizetype i = 0; i < steps.size(); ++i) {
    const bool last = i == steps.size() - 1;
    pipe_->Send(QStringLiteral("Browser.setWindowBounds"),
                QJsonObject{{QStringLiteral("windowId"), windowId_},
                            {QStringLiteral("bounds"), steps.at(i)}},
                QString(), [self, failure, last, done](const QJsonObject&, const QString& error) {
                  if (failure->isEmpty()) {
                    *failure = error;
                  }
                  if (self != nullptr && last) {
                    self->bounds_ = QJsonObject();
                    self->normal_ = self->normal_ || failure->isEmpty();
                    done(*failure);
                  }
                });
  }
}

// Chromium skips a move to where it believes the window already is, so a window that the
// window manager pushed while it grew is not moved back by the writes that follow: once
// the writes have stopped, the window is compared with the rectangle asked for and sent
// there again, a few times at most.
void ChromiumWindow::Settle() {
  if (asked_.isEmpty() || !gathered_.isEmpty() || corrections_ >= kMostCorrections) {
    return;
  }
  QPointer<ChromiumWindow> self(this);
  pipe_->Send(QStringLiteral("Browser.getWindowBounds"),
              QJsonObject{{QStringLiteral("windowId"), windowId_}}, QString(),
              [self](const QJsonObject& result, const QString& error) {
                if (self == nullptr || !error.isEmpty() || self->asked_.isEmpty() ||
                    !self->gathered_.isEmpty()) {
                  return;
                }
                const QJsonObject bounds = result.value(QStringLiteral("bounds")).toObject();
                bool placed = true;
                for (const char* edge : {"left", "top", "width", "height"}) {
                  placed = placed && bounds.value(QLatin1String(edge)) ==
                                         self->asked_.value(QLatin1String(edge));
                }
                if (placed) {
                  return;
                }
                ++self->corrections_;
                self->SendRectangle(bounds, self->asked_, [self](const QString&) {
                  if (self != nullptr) {
                    self->settle_.start();
                  }
                });
              });
}

void ChromiumWindow::WithBounds(BoundsReady ready) {
  if (!bounds_.isEmpty() && boundsAge_.elapsed() < kBoundsLifetimeMilliseconds) {
    ready(bounds_, QString());
    return;
  }
  boundsWaiting_.append(std::move(ready));
  if (boundsWaiting_.size() > 1) {
    return;  // one is on its way already
  }
  QPointer<ChromiumWindow> self(this);
  pipe_->Send(QStringLiteral("Browser.getWindowBounds"),
              QJsonObject{{QStringLiteral("windowId"), windowId_}}, QString(),
              [self](const QJsonObject& result, const QString& error) {
                if (self == nullptr) {
                  return;
                }
                const QJsonObject bounds = result.value(QStringLiteral("bounds")).toObject();
                if (error.isEmpty()) {
                  self->bounds_ = bounds;
                  self->boundsAge_.start();
                }
                const QList<BoundsReady> waiting = std::exchange(self->boundsWaiting_, {});
                for (const BoundsReady& each : waiting) {
                  each(bounds, error);
                }
              });
}

void ChromiumWindow::WithFrontTab(FrontReady ready) {
  if (tabs_.size() <= 1) {
    ready(tabs_.isEmpty() ? QString() : tabs_.constFirst().targetId);
    return;
  }
  QPointer<ChromiumWindow> self(this);
  activeTabs_([self, ready = std::move(ready)](const std::optional<QStringList>& active) mutable {
    if (self == nullptr) {
      return;
    }
    if (active) {
      for (const Tab& tab : std::as_const(self->tabs_)) {
        if (active->contains(tab.targetId)) {
          self->front_ = tab.targetId;
          ready(self->front_);
          return;
        }
      }
    }
    // No word from the extension, or none of this window's tabs in its answer (a tab that
    // moved meanwhile): the pages are asked.
    self->ProbeVisibility(std::move(ready));
  });
}

void ChromiumWindow::ProbeVisibility(FrontReady ready) {
  if (tabs_.size() <= 1) {
    ready(tabs_.isEmpty() ? QString() : tabs_.constFirst().targetId);
    return;
  }
  // Every tab is asked at once; the first visible one, or the end of the wait, decides.
  struct Probe {
    FrontReady ready;
    qsizetype unanswered = 0;
    bool decided = false;
  };
  auto probe = std::make_shared<Probe>();
  probe->ready = std::move(ready);
  probe->unanswered = tabs_.size();
  QPointer<ChromiumWindow> self(this);
  const auto decide = [self, probe](const QString& visible) {
    if (probe->decided) {
      return;
    }
    probe->decided = true;
    if (self == nullptr) {
      return;
    }
    if (!visible.isEmpty()) {
      self->front_ = visible;
    } else if (self->FindTab(self->front_) == nullptr) {
      // None is on screen (a minimised window): the newest stands in until one is.
      self->front_ = self->tabs_.isEmpty() ? QString() : self->tabs_.constLast().targetId;
    }
    probe->ready(self->front_);
  };
  for (const Tab& tab : std::as_const(tabs_)) {
    const QString targetId = tab.targetId;
    WithSession(targetId, [self, probe, decide, targetId](const QString& sessionId,
                                                          const QString& error) {
      if (self == nullptr || probe->decided) {
        return;
      }
      const auto answered = [probe, decide](bool visible, const QString& targetId) {
        if (visible) {
          decide(targetId);
        } else if (--probe->unanswered == 0) {
          decide(QString());
        }
      };
      if (!error.isEmpty()) {
        answered(false, targetId);
        return;
      }
      self->pipe_->Send(
          QStringLiteral("Runtime.evaluate"),
          QJsonObject{{QStringLiteral("expression"), QStringLiteral("document.visibilityState")},
                      {QStringLiteral("returnByValue"), true}},
          sessionId, [answered, targetId](const QJsonObject& result, const QString&) {
            const QString state = result.value(QStringLiteral("result"))
                                      .toObject()
                                      .value(QStringLiteral("value"))
                                      .toString();
            answered(state == QLatin1String("visible"), targetId);
          });
    });
  }
  QTimer::singleShot(kVisibilityWaitMilliseconds, this, [decide] { decide(QString()); });
}

void ChromiumWindow::WithSession(const QString& targetId, SessionReady ready) {
  if (const Tab* tab = FindTab(targetId); tab != nullptr && !tab->sessionId.isEmpty()) {
    ready(tab->sessionId, QString());
    return;
  }
  QList<SessionReady>& waiting = attaching_[targetId];
  waiting.append(std::move(ready));
  if (waiting.size() > 1) {
    return;  // one is on its way already
  }
  // Page commands go to a session of the page's own.
  QPointer<ChromiumWindow> self(this);
  pipe_->Send(
      QStringLiteral("Target.attachToTarget"),
      QJsonObject{{QStringLiteral("targetId"), targetId}, {QStringLiteral("flatten"), true}},
      QString(), [self, targetId](const QJsonObject& result, const QString& error) {
        if (self == nullptr) {
          return;
        }
        const QString sessionId = result.value(QStringLiteral("sessionId")).toString();
        if (Tab* tab = self->FindTab(targetId); tab != nullptr && error.isEmpty()) {
          tab->sessionId = sessionId;
        }
        const QList<SessionReady> waiting = self->attaching_.take(targetId);
        for (const SessionReady& each : waiting) {
          each(sessionId, error);
        }
      });
}

void ChromiumWindow::Navigate(const Call& call) {
  QPointer<ChromiumWindow> self(this);
  WithFrontTab([self, call](const QString& front) {
    if (self == nullptr) {
      return;
    }
    if (front.isEmpty()) {
      self->Fail(call, kGone, kGoneText);
      return;
    }
    self->WithSession(front, [self, call, front](const QString& sessionId, const QString& error) {
      if (self == nullptr) {
        return;
      }
      if (!error.isEmpty()) {
        self->FailChromium(call, QStringLiteral("Chromium nie dał dostępu do karty"), error);
        return;
      }
      self->NavigateTab(front, sessionId, call);
    });
  });
}

// Internet Explorer's Navigate2 starts the navigation and returns. Chromium answers
// Page.navigate only once the server has answered, but refuses an address it cannot
// take at once; so a command sent right behind it on the same session answers as soon
// as Chromium has taken the navigation, and whichever answer comes first decides.
void ChromiumWindow::NavigateTab(const QString& targetId, const QString& sessionId,
                                 const Call& call) {
  const QString address = call.message.arguments().at(0).toString();
  QPointer<ChromiumWindow> self(this);
  auto decided = std::make_shared<bool>(false);
  // Once Chromium has the navigation, the window shows the new address at once, as the
  // stand-in does; Chromium's own notices of the page it leaves do not bring that back,
  // and its notice of where the tab ends up comes later and wins.
  const auto taken = [self, call, targetId, address, decided] {
    if (!std::exchange(*decided, true) && self != nullptr) {
      self->SetTabNavigating(targetId, address);
      self->Reply(call);
    }
  };
  pipe_->Send(QStringLiteral("Page.navigate"), QJsonObject{{QStringLiteral("url"), address}},
              sessionId, [self, call, taken, decided](const QJsonObject&, const QString& error) {
                if (error.isEmpty()) {
                  taken();
                } else if (!std::exchange(*decided, true) && self != nullptr) {
                  self->FailChromium(call, QStringLiteral("Chromium nie przyjął adresu"), error);
                }
              });
  pipe_->Send(QStringLiteral("Page.getNavigationHistory"), QJsonObject(), sessionId,
              [taken](const QJsonObject&, const QString&) { taken(); });
}

void ChromiumWindow::Close() {
  for (const Tab& tab : std::as_const(tabs_)) {
    pipe_->Send(QStringLiteral("Target.closeTarget"),
                QJsonObject{{QStringLiteral("targetId"), tab.targetId}}, QString(),
                [](const QJsonObject&, const QString& error) {
                  if (!error.isEmpty()) {
                    std::fprintf(stderr, "kafran-chromium: a tab would not close: %s\n",
                                 qPrintable(error));
                  }
                });
  }
}

void ChromiumWindow::Reply(const Call& call, const QVariant& value) {
  if (call.message.isReplyRequired() && waiting_.remove(call.id) > 0) {
    connection_.send(value.isValid() ? call.message.createReply(value)
                                     : call.message.createReply());
  }
}

void ChromiumWindow::Fail(const Call& call, const QString& name, const QString& text) {
  if (call.message.isReplyRequired() && waiting_.remove(call.id) > 0) {
    connection_.send(call.message.createErrorReply(name, text));
  }
}

void ChromiumWindow::FailChromium(const Call& call, const QString& failure, const QString& error) {
  QPointer<ChromiumWindow> self(this);
  sync_(
      [self, call, failure, error] {
        // A window that went in the meantime has answered the call on its way out.
        if (self != nullptr) {
          self->Fail(call, kChromiumFailed,
                     QStringLiteral("%1: %2").arg(
                         failure, Shortened(RefusalInPolish(error), kLongestChromiumText)));
        }
      },
      true);
}
