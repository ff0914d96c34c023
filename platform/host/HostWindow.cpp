#include "HostWindow.h"

#include <QCoreApplication>
#include <QDBusVariant>
#include <QJsonValue>
#include <QPointer>
#include <QVariantMap>
#include <algorithm>
#include <cstdio>
#include <utility>

#include "BrowserBusJoinQueue.h"
#include "BrowserHost.h"
#include "BrowserWindowCalls.h"
#include "BrowserWindowValues.h"
#include "BusProtocol.h"
#include "FramePlacement.h"

namespace {

// The caller reads these two as "the window is gone" and "the window does not answer".
const QString kGone = QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown");
const QString kNoAnswer = QStringLiteral("org.freedesktop.DBus.Error.NoReply");
// The browser refused what was asked.
const QString kRefused = QStringLiteral("pl.kafran.InternetExplorer.Error.Browser");

// An address in an error leaves room for the browser's reason.
constexpr int kLongestAddressShown = 80;

QJsonObject BoundsObject(int left, int top, int width, int height) {
  return {{QStringLiteral("left"), left},
          {QStringLiteral("top"), top},
          {QStringLiteral("width"), width},
          {QStringLiteral("height"), height}};
}

// A placement's answer as the browser's would be, its error passed on whole.
CommandAnswer Answered(const FramePlacement::Answer& placed) {
  return {QJsonValue(), placed.errorText, false, placed.errorName};
}

}  // namespace

HostWindow::HostWindow(BrowserHost* host, int windowId, quint32 serial)
    : QDBusVirtualObject(host),
      host_(host),
      windowId_(windowId),
      serial_(serial),
      connectionName_(QStringLiteral("kafran-host-window-%1").arg(serial)),
      connection_(connectionName_) {}

HostWindow::~HostWindow() {
  LeaveBus();
}

qlonglong HostWindow::Handle() const {
  return BrowserWindowHandle(serial_);
}

void HostWindow::JoinBus(BrowserBusJoinQueue& joins, BrowserBusJoin::Joined joined) {
  onBus_ = true;
  joins.Add(BrowserBusJoin(this, connectionName_, serial_,
                           QStringLiteral("%1%2.host%3window%4")
                               .arg(QLatin1String(kBrowserNamePrefix), host_->Kind())
                               .arg(QCoreApplication::applicationPid())
                               .arg(serial_)),
            &connection_, std::move(joined));
}

void HostWindow::LeaveBus() {
  if (!onBus_) {
    return;
  }
  for (auto call = open_.cbegin(); call != open_.cend(); ++call) {
    if (call->isReplyRequired()) {
      connection_.send(call->createErrorReply(kGone, QStringLiteral("Okna już nie ma.")));
    }
  }
  open_.clear();
  onBus_ = false;
  QDBusConnection::disconnectFromBus(connectionName_);
}

QString HostWindow::introspect(const QString& /*path*/) const {
  return BrowserWindowIntrospection();
}

bool HostWindow::handleMessage(const QDBusMessage& message, const QDBusConnection& /*connection*/) {
  if (message.interface() == kIntrospectableInterface) {
    // QtDBus builds the document from introspect().
    return false;
  }
  const int call = Open(message);
  RouteBrowserWindowCall(
      message,
      {.get = [this, call](const QString& property) { Get(call, property); },
       .getAll = [this, call] { GetAll(call); },
       .setBound = [this, call](const QString& property,
                                int value) { SetBound(call, property, value); },
       .navigate = [this, call](const QString& address) { Navigate(call, address); },
       .close = [this] { Close(); },
       .reply = [this, call] { Reply(call); },
       .fail = [this, call](const QString& name, const QString& text) { Fail(call, name, text); },
       .noBarSwitches = QStringLiteral("%1 nie pozwala ukryć ani pokazać pasków jednego okna.")
                            .arg(host_->BrowserTitle())});
  return true;
}

void HostWindow::Get(int call, const QString& property) {
  if (property == QLatin1String("LocationURL")) {
    Reply(call, QVariant::fromValue(QDBusVariant(host_->AddressOf(windowId_))));
  } else if (property == QLatin1String("HWND")) {
    Reply(call, QVariant::fromValue(QDBusVariant(Handle())));
  } else if (const std::optional<bool> shown = BarShown(property)) {
    Reply(call, QVariant::fromValue(QDBusVariant(BarValue(property, *shown))));
  } else if (IsBoundsProperty(property)) {
    WithBounds([this, call, property](const CommandAnswer& answer, const Rectangle& bounds) {
      if (!answer.Succeeded()) {
        FailBrowser(call, QStringLiteral("nie podał położenia okna"), answer);
        return;
      }
      Reply(call, QVariant::fromValue(QDBusVariant(Properties(bounds).value(property))));
    });
  } else {
    Fail(call, kUnknownProperty, QStringLiteral("No such property: %1").arg(property));
  }
}

void HostWindow::GetAll(int call) {
  WithBounds([this, call](const CommandAnswer& answer, const Rectangle& bounds) {
    if (!answer.Succeeded()) {
      FailBrowser(call, QStringLiteral("nie podał położenia okna"), answer);
      return;
    }
    Reply(call, Properties(bounds));
  });
}

QVariantMap HostWindow::Properties(const Rectangle& bounds) const {
  QVariantMap all{
      {QStringLiteral("LocationURL"), host_->AddressOf(windowId_)},
      {QStringLiteral("HWND"), Handle()},
      {QStringLiteral("Left"), bounds.left},
      {QStringLiteral("Top"), bounds.top},
      {QStringLiteral("Width"), bounds.width},
      {QStringLiteral("Height"), bounds.height},
  };
  for (const QString& bar : BarProperties()) {
    all.insert(bar, BarValue(bar, *BarShown(bar)));
  }
  return all;
}

void HostWindow::WithBounds(BoundsReady ready) {
  if (const FramePlacement* placement = host_->Placement(); placement && placement->Refusal()) {
    ready(Answered(*placement->Refusal()), Rectangle{});
    return;
  }
  if (bounds_ && boundsAge_.elapsed() < kBoundsLifetimeMilliseconds) {
    ready(CommandAnswer{}, *bounds_);
    return;
  }
  boundsWaiting_.append(std::move(ready));
  if (boundsWaiting_.size() > 1) {
    return;  // one is on its way already
  }
  QPointer<HostWindow> self(this);
  host_->Send(QStringLiteral("getWindow"), {{QStringLiteral("windowId"), windowId_}},
              [self](const CommandAnswer& answer) {
                if (self == nullptr) {
                  return;
                }
                const QJsonObject window = answer.result.toObject();
                Rectangle bounds;
                if (answer.Succeeded()) {
                  bounds = {window.value(QStringLiteral("left")).toInt(),
                            window.value(QStringLiteral("top")).toInt(),
                            window.value(QStringLiteral("width")).toInt(),
                            window.value(QStringLiteral("height")).toInt()};
                  self->host_->TakeWindowReport(window);
                }
                if (!answer.Succeeded() && !answer.timedOut) {
                  // The browser knows no such window: it closed before its removal came.
                  // Every call waiting is answered so, and the window leaves the bus.
                  self->host_->Forget(self->windowId_);
                }
                if (answer.Succeeded() && self->host_->Placement() != nullptr) {
                  self->ReadPlacedFrame();
                } else {
                  self->Settle(answer, bounds);
                }
              });
}

void HostWindow::ReadPlacedFrame() {
  QPointer<HostWindow> self(this);
  host_->Placement()->ReadFrame(windowId_, [self](const FramePlacement::Answer& placed) {
    if (self != nullptr) {
      const Frame frame = placed.frame.value_or(Frame{});
      self->Settle(Answered(placed), {frame.left, frame.top, frame.width, frame.height});
    }
  });
}

void HostWindow::Settle(const CommandAnswer& answer, const Rectangle& bounds) {
  if (answer.Succeeded()) {
    bounds_ = bounds;
    boundsAge_.start();
  }
  const QList<BoundsReady> waiting = std::exchange(boundsWaiting_, {});
  for (const BoundsReady& each : waiting) {
    each(answer, bounds);
  }
}

void HostWindow::SetBound(int call, const QString& property, int value) {
  // A first write asks the browser twice; both share the one call's time.
  QElapsedTimer taken;
  taken.start();
  const auto apply = [this, call, property, value, taken](Rectangle asked) {
    if (property == QLatin1String("Left")) {
      asked.left = value;
    } else if (property == QLatin1String("Top")) {
      asked.top = value;
    } else if (property == QLatin1String("Width")) {
      asked.width = value;
    } else {
      asked.height = value;
    }
    const std::optional<Rectangle> before = std::exchange(asked_, asked);
    bounds_.reset();
    QPointer<HostWindow> self(this);
    const auto written = [self, call, before](const CommandAnswer& answer) {
      if (self == nullptr) {
        return;
      }
      self->bounds_.reset();
      if (answer.Succeeded()) {
        self->Reply(call);
      } else {
        // What the browser refused is not asked for again with the next edge.
        self->asked_ = before;
        self->FailBrowser(call, QStringLiteral("nie ustawił okna"), answer);
      }
    };
    if (FramePlacement* placement = host_->Placement()) {
      placement->WriteFrame(
          windowId_, {asked.left, asked.top, asked.width, asked.height},
          [written](const FramePlacement::Answer& placed) { written(Answered(placed)); });
      return;
    }
    host_->Send(
        QStringLiteral("setBounds"),
        {{QStringLiteral("windowId"), windowId_},
         {QStringLiteral("bounds"),
          BoundsObject(asked.left, asked.top, asked.width, asked.height)}},
        written,
        static_cast<int>(std::max<qint64>(1, BrowserHost::kAnswerMilliseconds - taken.elapsed())));
  };
  if (asked_) {
    apply(*asked_);
    return;
  }
  // The first write starts from where the frame stands.
  WithBounds([this, call, apply](const CommandAnswer& answer, const Rectangle& bounds) {
    if (!answer.Succeeded()) {
      FailBrowser(call, QStringLiteral("nie podał położenia okna"), answer);
      return;
    }
    apply(bounds);
  });
}

void HostWindow::Navigate(int call, const QString& address) {
  const std::optional<int> tab = host_->ActiveTabOf(windowId_);
  if (!tab) {
    Fail(call, kRefused, QStringLiteral("Okno nie ma karty."));
    return;
  }
  QPointer<HostWindow> self(this);
  const int tabId = *tab;
  host_->Send(QStringLiteral("navigate"),
              {{QStringLiteral("tabId"), tabId}, {QStringLiteral("url"), address}},
              [self, call, tabId, address](const CommandAnswer& answer) {
                if (self == nullptr) {
                  return;
                }
                if (answer.Succeeded()) {
                  self->host_->NavigatingTo(tabId, address);
                  self->Reply(call);
                } else {
                  self->FailBrowser(call,
                                    QStringLiteral("nie otworzył adresu %1")
                                        .arg(Shortened(address, kLongestAddressShown)),
                                    answer);
                }
              });
}

void HostWindow::Close() {
  const QString title = host_->BrowserTitle();
  host_->Send(QStringLiteral("closeWindow"), {{QStringLiteral("windowId"), windowId_}},
              [title](const CommandAnswer& answer) {
                if (!answer.Succeeded()) {
                  std::fprintf(stderr, "kafran-host: %s did not close a window: %s\n",
                               qPrintable(title),
                               answer.timedOut ? "no answer" : qPrintable(answer.refusal));
                }
              });
}

int HostWindow::Open(const QDBusMessage& message) {
  const int call = ++lastCall_;
  open_.insert(call, message);
  return call;
}

std::optional<QDBusMessage> HostWindow::Take(int call) {
  const auto found = open_.find(call);
  if (found == open_.end()) {
    return std::nullopt;  // answered already, when the window went
  }
  QDBusMessage message = found.value();
  open_.erase(found);
  if (!onBus_ || !message.isReplyRequired()) {
    return std::nullopt;
  }
  return message;
}

void HostWindow::Reply(int call, const QVariant& value) {
  if (const std::optional<QDBusMessage> message = Take(call)) {
    connection_.send(value.isValid() ? message->createReply(value) : message->createReply());
  }
}

void HostWindow::Fail(int call, const QString& name, const QString& text) {
  if (const std::optional<QDBusMessage> message = Take(call)) {
    connection_.send(message->createErrorReply(name, text));
  }
}

void HostWindow::FailBrowser(int call, const QString& doing, const CommandAnswer& answer) {
  if (!answer.errorName.isEmpty()) {
    Fail(call, answer.errorName, answer.refusal);
  } else if (answer.timedOut) {
    Fail(call, kNoAnswer,
         QStringLiteral("%1 nie odpowiedział w czasie.").arg(host_->BrowserTitle()));
  } else {
    Fail(call, kRefused,
         Shortened(QStringLiteral("%1 %2: %3")
                       .arg(host_->BrowserTitle(), doing, RefusalInPolish(answer.refusal))));
  }
}
