/*
 * Serves one browser window's bus calls by turning them into extension commands or placement
 * calls, and their answers into the outcomes the base class expects. A frame read asks the
 * extension first, even with a placement, since that proves the window still exists and refreshes
 * the host's record of its tabs; a write with a placement goes straight to it. Answers arrive on
 * later turns of the event loop, when this object may be gone, so callbacks that need it hold a
 * guarded pointer and the others copy what they use.
 */
#include "HostWindow.h"

#include <QCoreApplication>
#include <QJsonValue>
#include <QPointer>
#include <cstdio>

#include "BrowserHost.h"
#include "BrowserWindowValues.h"
#include "BusProtocol.h"
#include "FramePlacement.h"

namespace {

// A placement's failure, passed on whole.
BrowserWindowObject::Outcome Placed(const FramePlacement::Answer& placed) {
  // An outcome is either a failure or nothing, so success is the empty value.
  if (placed.Succeeded()) {
    return std::nullopt;
  }
  return BrowserWindowObject::Failure{BrowserWindowObject::Failure::Kind::Named, placed.errorText,
                                      placed.errorName};
}

}  // namespace

// The handle is built from the serial, not the browser's window id: serial 7 gives
// kafran-host-window-7.
HostWindow::HostWindow(BrowserHost* host, int windowId, quint32 serial)
    : BrowserWindowObject(host->BrowserTitle(), serial,
                          QStringLiteral("kafran-host-window-%1").arg(serial), host),
      host_(host),
      windowId_(windowId),
      serial_(serial) {}

void HostWindow::JoinBus(BrowserBusJoinQueue& joins, BrowserBusJoin::Joined joined) {
  // After the prefix, serial 7 of a firefox host in process 4242 gives firefox.host4242window7.
  // The process id keeps hosts that run side by side from claiming the same name.
  BrowserWindowObject::JoinBus(joins,
                               QStringLiteral("%1%2.host%3window%4")
                                   .arg(QLatin1String(kBrowserNamePrefix), host_->Kind())
                                   .arg(QCoreApplication::applicationPid())
                                   .arg(serial_),
                               std::move(joined));
}

BrowserWindowObject::Failure HostWindow::FailureOf(const CommandAnswer& answer) {
  // The error name is tested first, since such an answer also carries a refusal text and would
  // otherwise lose its name. Call this just for answers that did not succeed: a successful one
  // would come out as a refusal with no text.
  if (!answer.errorName.isEmpty()) {
    return {Failure::Kind::Named, answer.refusal, answer.errorName};
  }
  if (answer.timedOut) {
    return {Failure::Kind::NoAnswer, QString()};
  }
  return {Failure::Kind::Refused, answer.refusal};
}

void HostWindow::Fetch(Wanted wanted, FetchDone done) {
  // The address alone needs no round trip: it comes from the host's record, and done runs before
  // this method returns.
  if (!wanted.frame) {
    done(std::nullopt, {FrameRectangle{}, host_->AddressOf(windowId_)});
    return;
  }
  // A placement that already knows it cannot work answers at once, without waiting for the
  // extension; the call then fails as a whole, address included.
  if (const FramePlacement* placement = host_->Placement(); placement && placement->Refusal()) {
    done(Placed(*placement->Refusal()), {});
    return;
  }
  QPointer<HostWindow> self(this);
  host_->Send(QStringLiteral("getWindow"), {{QStringLiteral("windowId"), windowId_}},
              [self, done](const CommandAnswer& answer) {
                // The window left the bus while the command was under way, and leaving has already
                // answered its waiting calls, so done is not called again.
                if (self == nullptr) {
                  return;
                }
                if (!answer.Succeeded()) {
                  // A time-out proves nothing about the window, so it stays on the bus and this
                  // call alone fails. Any other failure is taken to mean the window has closed.
                  if (!answer.timedOut) {
                    // The browser knows no such window: it closed before its removal came.
                    // Every call waiting is answered so, and the window leaves the bus.
                    self->host_->Forget(self->windowId_);
                    done(Failure{Failure::Kind::Gone, QString()}, {});
                    return;
                  }
                  done(FailureOf(answer), {});
                  return;
                }
                const QJsonObject window = answer.result.toObject();
                // The answer is newer than the events: the address comes from it too.
                self->host_->TakeWindowReport(window);
                if (self->host_->Placement() != nullptr) {
                  self->FetchPlacedFrame(done);
                  return;
                }
                // A field that is missing or not a whole number reads as 0. The address is looked
                // up after the report was taken, so frame and address come from the same answer.
                done(std::nullopt, {{window.value(QStringLiteral("left")).toInt(),
                                     window.value(QStringLiteral("top")).toInt(),
                                     window.value(QStringLiteral("width")).toInt(),
                                     window.value(QStringLiteral("height")).toInt()},
                                    self->host_->AddressOf(self->windowId_)});
              });
}

void HostWindow::FetchPlacedFrame(const FetchDone& done) {
  QPointer<HostWindow> self(this);
  host_->Placement()->ReadFrame(windowId_, [self, done](const FramePlacement::Answer& placed) {
    if (self == nullptr) {
      return;
    }
    // On failure the zero frame is mere filler beside the error.
    done(Placed(placed), {placed.frame.value_or(Frame{}), self->host_->AddressOf(self->windowId_)});
  });
}

void HostWindow::Write(const FrameRectangle& frame, Done done) {
  // The callbacks in this method capture no window, so done is still called if the window is
  // removed before the answer.
  if (FramePlacement* placement = host_->Placement()) {
    placement->WriteFrame(windowId_, frame,
                          [done](const FramePlacement::Answer& placed) { done(Placed(placed)); });
    return;
  }
  // The extension reads the window again after the window manager has had its say, and
  // puts right a window the browser left a few pixels off.
  host_->Send(
      QStringLiteral("setBounds"),
      {{QStringLiteral("windowId"), windowId_}, {QStringLiteral("bounds"), BoundsJson(frame)}},
      [frame, done](const CommandAnswer& answer) {
        if (!answer.Succeeded()) {
          done(FailureOf(answer));
          return;
        }
        const QJsonObject window = answer.result.toObject();
        // A window the browser has not yet moved (one it opened a moment ago) is still
        // settling, and the extension watches it.
        if (!window.value(QStringLiteral("settling")).toBool()) {
          // Just the position is compared, not the size. A coordinate the answer lacks falls back
          // to the one asked for and so counts as unmoved: with 100, 50 asked for and just a left
          // of 140 returned, the comparison is with 140, 50.
          if (const std::optional<std::u16string> moved =
                  MovedInPolish({frame.left, frame.top},
                                {window.value(QStringLiteral("left")).toInt(frame.left),
                                 window.value(QStringLiteral("top")).toInt(frame.top)})) {
            done(Failure{Failure::Kind::Refused, QString::fromStdU16String(*moved)});
            return;
          }
        }
        done(std::nullopt);
      });
}

void HostWindow::Navigate(const QString& address, Done done) {
  const std::optional<int> tab = host_->ActiveTabOf(windowId_);
  if (!tab) {
    done(Failure{Failure::Kind::Refused, QStringLiteral("okno nie ma karty")});
    return;
  }
  QPointer<HostWindow> self(this);
  // The tab is fixed when the command is sent. If another tab becomes active before the answer,
  // the address is still recorded for the tab that was told to navigate.
  const int tabId = *tab;
  host_->Send(QStringLiteral("navigate"),
              {{QStringLiteral("tabId"), tabId}, {QStringLiteral("url"), address}},
              [self, tabId, address, done](const CommandAnswer& answer) {
                if (self == nullptr) {
                  return;
                }
                if (answer.Succeeded()) {
                  // Recorded before done, so a caller that reads the address right after the reply
                  // gets the new one.
                  self->host_->NavigatingTo(tabId, address);
                  done(std::nullopt);
                } else {
                  done(FailureOf(answer));
                }
              });
}

void HostWindow::Close() {
  const QString title = host_->BrowserTitle();
  // There is no caller to tell of a failure here, so it goes to the standard error. The title is
  // copied because the window may be gone when the answer comes.
  host_->Send(QStringLiteral("closeWindow"), {{QStringLiteral("windowId"), windowId_}},
              [title](const CommandAnswer& answer) {
                if (!answer.Succeeded()) {
                  std::fprintf(stderr, "kafran-host: %s did not close a window: %s\n",
                               qPrintable(title),
                               answer.timedOut ? "no answer" : qPrintable(answer.refusal));
                }
              });
}
