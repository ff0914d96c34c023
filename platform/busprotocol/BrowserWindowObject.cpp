/*
 * Takes the D-Bus calls made on a window, numbers them, and answers each that wants an answer once
 * the browser behind Fetch, Write, Navigate or Close has done its part. handleMessage passes a
 * call to TakeCall, which keeps it in open_ while an answer is due; Route picks the work, and
 * Reply or Fail takes the call out of open_ again, so none is answered twice. Reads of the frame
 * share a short-lived copy in frame_, while writes of its edges gather in writing_. Callbacks hold
 * a QPointer, since the browser may answer after the window is gone.
 */
#include "BrowserWindowObject.h"

#include <QDBusConnectionInterface>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <memory>
#include <utility>

#include "BrowserBusJoinQueue.h"
#include "BrowserWindowCalls.h"
#include "BrowserWindowValues.h"
#include "BusProtocol.h"

namespace {

// An address in an error leaves room for the browser's reason.
constexpr qsizetype kLongestAddressShown = 80;

// Whether the call writes one edge of the frame, which FrameWriting gathers.
bool IsEdgeWrite(const QDBusMessage& message) {
  // A Set with too few arguments yields an empty name, because QList::value does not fail past the
  // end; it then counts as no edge write and is left to the router to refuse.
  return message.interface() == kPropertiesInterface && message.member() == QLatin1String("Set") &&
         IsBoundsProperty(message.arguments().value(1).toString());
}

}  // namespace

BrowserWindowObject::BrowserWindowObject(QString browserTitle, quint32 serial,
                                         QString connectionName, QObject* parent)
    : QDBusVirtualObject(parent),
      browserTitle_(std::move(browserTitle)),
      serial_(serial),
      connectionName_(std::move(connectionName)),
      connection_(connectionName_),
      writing_({.read =
                    [this](const FrameWriting<BusError>::FrameRead& read) {
                      WithFrame([read](const std::optional<BusError>& error,
                                       const FrameRectangle& frame) { read(error, frame); });
                    },
                .send =
                    [this](const FrameRectangle& frame, const FrameWriting<BusError>::Done& done) {
                      // The held frame goes before the write starts, so that a read made meanwhile
                      // asks the browser instead of repeating the old place.
                      DropFrame();
                      QPointer<BrowserWindowObject> self(this);
                      Write(frame, [self, done](const Outcome& outcome) {
                        if (self == nullptr) {
                          return;
                        }
                        // Dropped a second time, since a read answered while the rectangle was on
                        // its way may have put the place from before the move back into frame_.
                        self->DropFrame();
                        done(outcome ? std::optional<BusError>(self->ErrorOf(
                                           QStringLiteral("nie ustawił okna"), *outcome))
                                     : std::nullopt);
                      });
                    },
                .after =
                    [this](int milliseconds, std::function<void()> run) {
                      // With this as the timer's context, the delayed run is cancelled when the
                      // window is destroyed.
                      QTimer::singleShot(milliseconds, this, std::move(run));
                    },
                .now = [this] { return static_cast<std::uint64_t>(clock_.elapsed()); }}) {
  // The now callback reads this clock, and elapsed() means nothing on a timer that was not
  // started.
  clock_.start();
}

BrowserWindowObject::~BrowserWindowObject() {
  // During destruction a virtual call no longer reaches a derived class, so answers sent from here
  // go through this class's own Deliver. A subclass that needs its override used must call
  // LeaveBus earlier.
  LeaveBus();
}

qlonglong BrowserWindowObject::Handle() const {
  return BrowserWindowHandle(serial_);
}

bool BrowserWindowObject::JoinBus(const QString& browserNameStart, QString* error) {
  // Set before the outcome is known, so that LeaveBus also disconnects a window whose join was
  // refused halfway.
  onBus_ = true;
  return BrowserBusJoin(this, connectionName_, serial_, browserNameStart)
      .JoinNow(&connection_, error);
}

void BrowserWindowObject::JoinBus(BrowserBusJoinQueue& joins, const QString& browserNameStart,
                                  BrowserBusJoin::Joined joined) {
  onBus_ = true;
  joins.Add(BrowserBusJoin(this, connectionName_, serial_, browserNameStart), &connection_,
            std::move(joined));
}

void BrowserWindowObject::LeaveBus() {
  if (!onBus_) {
    return;
  }
  // The keys are copied because Fail erases from open_ during the loop.
  const QList<quint64> waiting = open_.keys();
  for (const quint64 call : waiting) {
    Fail(call, QLatin1String(kBrowserErrorGone), QString::fromUtf8(kBrowserGoneText));
  }
  if (connection_.isConnected() && !waiting.isEmpty()) {
    // A call of the connection's own goes out after the answers and waits for the bus,
    // so that they are not lost with the connection.
    connection_.interface()->serviceOwner(connection_.baseService());
  }
  onBus_ = false;
  QDBusConnection::disconnectFromBus(connectionName_);
}

QString BrowserWindowObject::introspect(const QString& /*path*/) const {
  return BrowserWindowIntrospection();
}

bool BrowserWindowObject::handleMessage(const QDBusMessage& message,
                                        const QDBusConnection& /*connection*/) {
  if (message.interface() == kIntrospectableInterface) {
    // QtDBus builds the document from introspect().
    return false;
  }
  // A caller that wants no answer still has its call carried out.
  TakeCall(message, message.isReplyRequired());
  // True tells QtDBus that the call is taken, although the answer may go out much later; false
  // would let QtDBus answer it itself.
  return true;
}

void BrowserWindowObject::TakeCall(const QDBusMessage& message, bool answered) {
  const quint64 call = ++lastCall_;
  if (answered) {
    // A call that wants no answer is not kept, so a later Reply or Fail with its number finds
    // nothing and sends nothing.
    open_.insert(call, message);
  }
  // Edge writes skip BeforeOtherCall, which would send the edges gathered so far and break one
  // move into several.
  if (IsEdgeWrite(message)) {
    Route(call, message);
    return;
  }
  // Anything but a write of an edge sends the edges gathered first, so that it comes after
  // them in the browser.
  QPointer<BrowserWindowObject> self(this);
  writing_.BeforeOtherCall(answered, [self, call, message](const std::optional<BusError>& refused) {
    if (self == nullptr) {
      return;
    }
    // When the gathered edges were refused, this call is not carried out and gets their error as
    // its answer.
    if (refused) {
      self->Fail(call, *refused);
    } else {
      self->Route(call, message);
    }
  });
}

void BrowserWindowObject::Route(quint64 call, const QDBusMessage& message) {
  // The router runs its callbacks before it returns, so they may use this directly; what they hand
  // on to the browser can run later and must test self.
  QPointer<BrowserWindowObject> self(this);
  RouteBrowserWindowCall(
      message,
      {.get = [this, call](const QString& property) { Get(call, property); },
       .getAll = [this, call] { GetAll(call); },
       .setBound =
           [this, self, call](const QString& property, int value) {
             // EdgeOf has a value here, since the router calls setBound only for the four names
             // IsBoundsProperty accepts.
             writing_.Write(*EdgeOf(property), value,
                            [self, call](const std::optional<BusError>& error) {
                              if (self == nullptr) {
                                return;
                              }
                              if (error) {
                                self->Fail(call, *error);
                              } else {
                                self->Reply(call);
                              }
                            });
           },
       .navigate =
           [this, self, call](const QString& address) {
             Navigate(address, [self, call, address](const Outcome& outcome) {
               if (self == nullptr) {
                 return;
               }
               if (outcome) {
                 self->Fail(call, self->ErrorOf(QStringLiteral("nie otworzył adresu %1")
                                                    .arg(Shortened(address, kLongestAddressShown)),
                                                *outcome));
               } else {
                 self->Reply(call);
               }
             });
           },
       .close = [this] { Close(); },
       .reply = [this, call] { Reply(call); },
       .fail = [this, call](const QString& name, const QString& text) { Fail(call, name, text); },
       .noBarSwitches = QStringLiteral("%1 nie pozwala ukryć ani pokazać pasków jednego okna.")
                            .arg(browserTitle_)});
}

void BrowserWindowObject::Get(quint64 call, const QString& property) {
  QPointer<BrowserWindowObject> self(this);
  if (property == QLatin1String("LocationURL")) {
    Fetch({.address = true}, [self, call](const Outcome& outcome, const Fetched& fetched) {
      if (self == nullptr) {
        return;
      }
      if (outcome) {
        self->Fail(call, self->ErrorOf(QStringLiteral("nie podał adresu okna"), *outcome));
      } else {
        self->Reply(call, Wrapped(fetched.address));
      }
    });
  } else if (property == QLatin1String("HWND")) {
    Reply(call, Wrapped(Handle()));
  } else if (const std::optional<bool> shown = BarShown(property)) {
    Reply(call, Wrapped(BarValue(property, *shown)));
  } else if (const std::optional<FrameEdge> edge = EdgeOf(property)) {
    WithFrame(
        [self, call, edge](const std::optional<BusError>& error, const FrameRectangle& frame) {
          if (self == nullptr) {
            return;
          }
          if (error) {
            self->Fail(call, *error);
          } else {
            self->Reply(call, Wrapped(SideOf(frame, *edge)));
          }
        });
  } else {
    Fail(call, kUnknownProperty, QStringLiteral("No such property: %1").arg(property));
  }
}

void BrowserWindowObject::GetAll(quint64 call) {
  QPointer<BrowserWindowObject> self(this);
  // A frame read 199 ms ago is still used, one read 200 ms ago is not; then the frame is fetched
  // along with the address in one request.
  const bool fresh = frame_ && frameAge_.elapsed() < kFrameLifetimeMilliseconds;
  // Copied by value, because frame_ may be dropped or replaced before the address arrives.
  const FrameRectangle held = fresh ? *frame_ : FrameRectangle{};
  Fetch({.frame = !fresh, .address = true},
        [self, call, fresh, held](const Outcome& outcome, const Fetched& fetched) {
          if (self == nullptr) {
            return;
          }
          if (outcome) {
            self->Fail(call, self->ErrorOf(QStringLiteral("nie podał położenia okna"), *outcome));
            return;
          }
          if (!fresh) {
            self->frame_ = fetched.frame;
            self->frameAge_.start();
          }
          self->Reply(call, self->Properties(fresh ? held : fetched.frame, fetched.address));
        });
}

QVariantMap BrowserWindowObject::Properties(const FrameRectangle& frame,
                                            const QString& address) const {
  // BarShown has a value for each name in BarProperties, the only names this is asked about.
  return WindowProperties(frame, address, Handle(),
                          [](const QString& bar) { return *BarShown(bar); });
}

void BrowserWindowObject::WithFrame(FrameReady ready) {
  if (frame_ && frameAge_.elapsed() < kFrameLifetimeMilliseconds) {
    ready(std::nullopt, *frame_);
    return;
  }
  frameWaiting_.append(std::move(ready));
  // Four sides asked for in a row cost one Fetch: the first caller starts it and the other three
  // only join the list.
  if (frameWaiting_.size() > 1) {
    return;  // one is on its way already
  }
  QPointer<BrowserWindowObject> self(this);
  Fetch({.frame = true}, [self](const Outcome& outcome, const Fetched& fetched) {
    if (self == nullptr) {
      return;
    }
    std::optional<BusError> error;
    if (outcome) {
      error = self->ErrorOf(QStringLiteral("nie podał położenia okna"), *outcome);
    } else {
      self->frame_ = fetched.frame;
      self->frameAge_.start();
    }
    // The list is emptied before the callbacks run, so a callback that asks for the frame again
    // after a failure starts a new read instead of changing the list being walked.
    const QList<FrameReady> waiting = std::exchange(self->frameWaiting_, {});
    for (const FrameReady& each : waiting) {
      each(error, fetched.frame);
    }
  });
}

void BrowserWindowObject::DropFrame() {
  frame_.reset();
}

BrowserWindowObject::BusError BrowserWindowObject::ErrorOf(const QString& doing,
                                                           const Failure& failure) const {
  switch (failure.kind) {
    case Failure::Kind::Gone:
      return {QLatin1String(kBrowserErrorGone), QString::fromUtf8(kBrowserGoneText)};
    case Failure::Kind::NoAnswer:
      return {QLatin1String(kBrowserErrorNoAnswer),
              QStringLiteral("%1 nie odpowiedział w czasie.").arg(browserTitle_)};
    case Failure::Kind::Named:
      return {failure.name, failure.text};
    case Failure::Kind::Refused:
      break;
  }
  // Gives, for instance, "Firefox nie ustawił okna: " and the reason, with the whole sentence cut
  // to length. The three texts go into one arg call, which fills the places in a single pass, so a
  // "%20" in an address is not taken for a place to fill.
  return {QLatin1String(kBrowserErrorRefused),
          Shortened(
              QStringLiteral("%1 %2: %3").arg(browserTitle_, doing, RefusalInPolish(failure.text)),
              kLongestBrowserErrorText)};
}

void BrowserWindowObject::Reply(quint64 call, const QVariant& value) {
  const auto found = open_.find(call);
  if (found == open_.end()) {
    return;  // answered already, when the window went, or wanting no answer
  }
  const QDBusMessage message = found.value();
  // Removed before sending, which makes the first answer the only one.
  open_.erase(found);
  // The default value is an invalid QVariant and gives an empty reply, as for a write or a close
  // message.
  Deliver(value.isValid() ? message.createReply(value) : message.createReply());
}

void BrowserWindowObject::Fail(quint64 call, const QString& name, const QString& text) {
  const auto found = open_.find(call);
  if (found == open_.end()) {
    return;
  }
  const QDBusMessage message = found.value();
  open_.erase(found);
  Deliver(message.createErrorReply(name, text));
}

void BrowserWindowObject::Fail(quint64 call, const BusError& error) {
  Fail(call, error.name, error.text);
}

void BrowserWindowObject::Deliver(const QDBusMessage& reply) {
  connection_.send(reply);
}
