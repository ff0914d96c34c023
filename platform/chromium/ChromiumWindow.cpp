#include "ChromiumWindow.h"

#include <QCoreApplication>
#include <QJsonValue>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "BusProtocol.h"

namespace {

// How long a tab may take to say whether it is on screen: a page busy with a script
// answers late, and is then taken as not in front.
constexpr int kVisibilityWaitMilliseconds = 500;

FrameRectangle RectangleOf(const QJsonObject& bounds) {
  return {bounds.value(QStringLiteral("left")).toInt(), bounds.value(QStringLiteral("top")).toInt(),
          bounds.value(QStringLiteral("width")).toInt(),
          bounds.value(QStringLiteral("height")).toInt()};
}

}  // namespace

ChromiumWindow::ChromiumWindow(DevToolsPipe* pipe, int windowId, quint32 serial, Sync sync,
                               ActiveTabs activeTabs, const ChromiumShadows* shadows,
                               std::optional<QString> placementRefusal, QObject* parent)
    : BrowserWindowObject(QStringLiteral("Chromium"), serial,
                          QStringLiteral("kafran-chromium-window-%1").arg(serial), parent),
      pipe_(pipe),
      windowId_(windowId),
      serial_(serial),
      sync_(std::move(sync)),
      activeTabs_(std::move(activeTabs)),
      writer_(
          windowId,
          [pipe](const QString& method, const QJsonObject& parameters,
                 const ChromiumRectangleWriter::Answered& answered) {
            pipe->Send(method, parameters, QString(), answered);
          },
          [this] { return FrameBeingWritten(); }, this),
      shadows_(shadows),
      placementRefusal_(std::move(placementRefusal)) {}

bool ChromiumWindow::JoinBus(QString* error) {
  return BrowserWindowObject::JoinBus(QStringLiteral("%1chromium%2window%3")
                                          .arg(QLatin1String(kBrowserNamePrefix))
                                          .arg(QCoreApplication::applicationPid())
                                          .arg(serial_),
                                      error);
}

void ChromiumWindow::Refused(const QString& error, const Done& done) {
  QPointer<ChromiumWindow> self(this);
  sync_(
      [self, error, done] {
        if (self != nullptr) {
          done(Failure{Failure::Kind::Refused, error});
        }
      },
      true);
}

// The frame and the front tab are asked for together, and the answer goes once both have
// come.
void ChromiumWindow::Fetch(Wanted wanted, FetchDone done) {
  if (wanted.frame && placementRefusal_) {
    done(RefusedPlacement(), {});
    return;
  }
  QPointer<ChromiumWindow> self(this);
  sync_(
      [self, wanted, done] {
        if (self == nullptr) {
          return;
        }
        struct Parts {
          Fetched fetched;
          bool frameMissing;
          bool addressMissing;
          bool answered = false;
        };
        auto parts = std::make_shared<Parts>(Parts{{}, wanted.frame, wanted.address});
        const auto answer = [parts, done](const Outcome& outcome) {
          if (parts->answered) {
            return;
          }
          if (outcome || (!parts->frameMissing && !parts->addressMissing)) {
            parts->answered = true;
            done(outcome, parts->fetched);
          }
        };
        if (wanted.frame) {
          self->ReadBounds([self, parts, answer](const QJsonObject& bounds, const QString& error) {
            if (!error.isEmpty()) {
              self->Refused(error, answer);
              return;
            }
            parts->fetched.frame =
                ChromiumShadows::Inside(RectangleOf(bounds), self->ShadowAt(bounds));
            parts->frameMissing = false;
            answer(std::nullopt);
          });
        }
        if (wanted.address) {
          self->WithFrontTab([self, parts, answer](const QString& front) {
            if (self == nullptr) {
              return;
            }
            parts->fetched.address = self->tabs_.AddressOf(front);
            parts->addressMissing = false;
            answer(std::nullopt);
          });
        }
      },
      false);
}

void ChromiumWindow::ReadBounds(BoundsRead read) {
  QPointer<ChromiumWindow> self(this);
  pipe_->Send(QStringLiteral("Browser.getWindowBounds"),
              QJsonObject{{QStringLiteral("windowId"), windowId_}}, QString(),
              [self, read = std::move(read)](const QJsonObject& result, const QString& error) {
                if (self == nullptr) {
                  return;
                }
                const QJsonObject bounds = result.value(QStringLiteral("bounds")).toObject();
                if (error.isEmpty()) {
                  self->writer_.Observe(bounds);
                }
                read(bounds, error);
              });
}

BrowserWindowObject::Failure ChromiumWindow::RefusedPlacement() const {
  return {Failure::Kind::Named, *placementRefusal_, QLatin1String(kBrowserErrorNoPlacement)};
}

ChromiumWindow::Shadow ChromiumWindow::ShadowAt(const QJsonObject& bounds) {
  normal_ = bounds.value(QStringLiteral("windowState")).toString() == QLatin1String("normal");
  const std::optional<Shadow> found = shadows_->Of(RectangleOf(bounds));
  if (found && normal_) {
    shadow_ = found;
  }
  return found.value_or(shadow_.value_or(Shadow{}));
}

void ChromiumWindow::Write(const FrameRectangle& frame, Done done) {
  if (placementRefusal_) {
    done(RefusedPlacement());
    return;
  }
  // The shadow the window has in the normal state, to which a write brings it.
  if (shadow_) {
    WriteAround(frame, *shadow_, false, done);
    return;
  }
  // Not seen in the normal state yet: where it stands now tells its shadow, and once it is
  // normal, it is looked at again; so is a window whose X11 frame did not yet stand where
  // Chromium says (on a loaded desktop), which told nothing.
  ReadBounds([this, frame, done](const QJsonObject& bounds, const QString& error) {
    if (!error.isEmpty()) {
      Refused(error, done);
      return;
    }
    const Shadow shadow = ShadowAt(bounds);
    WriteAround(frame, shadow, !normal_ || !shadow_, done);
  });
}

void ChromiumWindow::WriteAround(const FrameRectangle& frame, const Shadow& shadow, bool lookAgain,
                                 const Done& done) {
  QPointer<ChromiumWindow> self(this);
  writer_.Write(ChromiumShadows::Around(frame, shadow), [self, frame, shadow, lookAgain,
                                                         done](const QString& error) {
    if (self == nullptr) {
      return;
    }
    if (!error.isEmpty()) {
      self->Refused(error, done);
      return;
    }
    if (!lookAgain) {
      done(std::nullopt);
      return;
    }
    self->ReadBounds([self, frame, shadow, done](const QJsonObject& bounds, const QString&) {
      const Shadow now = self->ShadowAt(bounds);
      if (now == shadow || !self->normal_) {
        done(std::nullopt);
        return;
      }
      self->WriteAround(frame, now, false, done);
    });
  });
}

void ChromiumWindow::WithFrontTab(FrontReady ready) {
  if (const std::optional<QString> evident = tabs_.Evident()) {
    ready(*evident);
    return;
  }
  QPointer<ChromiumWindow> self(this);
  activeTabs_([self, ready = std::move(ready)](const std::optional<QStringList>& active) mutable {
    if (self == nullptr) {
      return;
    }
    if (active) {
      if (const std::optional<QString> front = self->tabs_.FrontAmong(*active)) {
        ready(*front);
        return;
      }
    }
    // No word from the extension, or none of this window's tabs in its answer (a tab that
    // moved meanwhile): the pages are asked.
    self->ProbeVisibility(std::move(ready));
  });
}

void ChromiumWindow::ProbeVisibility(FrontReady ready) {
  if (const std::optional<QString> evident = tabs_.Evident()) {
    ready(*evident);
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
  probe->unanswered = tabs_.Size();
  QPointer<ChromiumWindow> self(this);
  const auto decide = [self, probe](const QString& visible) {
    if (probe->decided) {
      return;
    }
    probe->decided = true;
    if (self != nullptr) {
      probe->ready(self->tabs_.FrontByVisibility(visible));
    }
  };
  for (const Tab& tab : tabs_.All()) {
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
  if (const Tab* tab = tabs_.Find(targetId); tab != nullptr && !tab->sessionId.isEmpty()) {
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
        if (error.isEmpty()) {
          self->tabs_.SetSession(targetId, sessionId);
        }
        const QList<SessionReady> waiting = self->attaching_.take(targetId);
        for (const SessionReady& each : waiting) {
          each(sessionId, error);
        }
      });
}

void ChromiumWindow::Navigate(const QString& address, Done done) {
  QPointer<ChromiumWindow> self(this);
  WithFrontTab([self, address, done](const QString& front) {
    if (self == nullptr) {
      return;
    }
    if (front.isEmpty()) {
      done(Failure{Failure::Kind::Gone, QString()});
      return;
    }
    self->WithSession(front,
                      [self, front, address, done](const QString& sessionId, const QString& error) {
                        if (self == nullptr) {
                          return;
                        }
                        if (!error.isEmpty()) {
                          self->Refused(error, done);
                          return;
                        }
                        self->NavigateTab(front, sessionId, address, done);
                      });
  });
}

// Internet Explorer's Navigate2 starts the navigation and returns. Chromium answers
// Page.navigate only once the server has answered, but refuses an address it cannot
// take at once; so a command sent right behind it on the same session answers as soon
// as Chromium has taken the navigation, and whichever answer comes first decides.
void ChromiumWindow::NavigateTab(const QString& targetId, const QString& sessionId,
                                 const QString& address, const Done& done) {
  QPointer<ChromiumWindow> self(this);
  auto decided = std::make_shared<bool>(false);
  // Once Chromium has the navigation, the window shows the new address at once, as the
  // stand-in does; Chromium's own notices of the page it leaves do not bring that back,
  // and its notice of where the tab ends up comes later and wins.
  const auto taken = [self, targetId, address, decided, done] {
    if (!std::exchange(*decided, true) && self != nullptr) {
      self->tabs_.SetNavigating(targetId, address);
      done(std::nullopt);
    }
  };
  pipe_->Send(QStringLiteral("Page.navigate"), QJsonObject{{QStringLiteral("url"), address}},
              sessionId, [self, taken, decided, done](const QJsonObject&, const QString& error) {
                if (error.isEmpty()) {
                  taken();
                } else if (!std::exchange(*decided, true) && self != nullptr) {
                  self->Refused(error, done);
                }
              });
  pipe_->Send(QStringLiteral("Page.getNavigationHistory"), QJsonObject(), sessionId,
              [taken](const QJsonObject&, const QString&) { taken(); });
}

void ChromiumWindow::Close() {
  for (const Tab& tab : tabs_.All()) {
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
