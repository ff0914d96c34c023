#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

#include "BrowserBusJoin.h"
#include "FrameRectangle.h"
#include "FrameWriting.h"

class BrowserBusJoinQueue;

// One browser window of a real browser as a window on the session bus, with the names,
// object and interfaces of the stand-in browser (README), whatever the browser behind it:
// the Chromium bridge's windows and the extension's host's both are one. It has a bus
// connection of its own, opened when it joins, so that the order in which windows join
// the bus is the order of the browser's own.
//
// What is the same for every browser is here: which call does what (BrowserWindowCalls.h),
// the frame read shared for kFrameLifetimeMilliseconds (a listing asks for four sides in a
// row, and GetAll answers every property from one answer), Kafran's four writes of the
// frame sent as one rectangle (FrameWriting.h), and one vocabulary of errors
// (BusProtocol.h), each in a Polish sentence that names the browser. Each browser gives
// only Fetch, Write, Navigate and Close. Every call that needs the browser is answered once
// the browser has answered, and a call still waiting when the window leaves the bus is
// answered that the window is gone.
class BrowserWindowObject : public QDBusVirtualObject {
  Q_OBJECT

 public:
  static constexpr int kFrameLifetimeMilliseconds = 200;

  // How an operation of the browser failed.
  struct Failure {
    enum class Kind {
      // The browser no longer knows the window.
      Gone,
      // The browser did not answer in time.
      NoAnswer,
      // The browser refused: text is its reason, which the window puts in Polish where it
      // knows it.
      Refused,
      // An error of the desktop's own, passed on whole: its bus error name and Polish text.
      Named,
    };
    Kind kind = Kind::Refused;
    QString text;
    QString name = {};
  };
  using Outcome = std::optional<Failure>;
  // What a read needs of the browser.
  struct Wanted {
    bool frame = false;
    bool address = false;
  };
  struct Fetched {
    FrameRectangle frame;
    QString address;
  };
  using FetchDone = std::function<void(const Outcome& outcome, const Fetched& fetched)>;
  using Done = std::function<void(const Outcome& outcome)>;

  // A window of the browser named browserTitle ("Chromium", "Firefox") in the texts. serial
  // is unique among the process's windows for as long as it runs, so that the handle is
  // unique on the desktop; connectionName names the window's own bus connection.
  BrowserWindowObject(QString browserTitle, quint32 serial, QString connectionName,
                      QObject* parent = nullptr);
  // Leaves the bus, if it has not yet.
  ~BrowserWindowObject() override;

  BrowserWindowObject(const BrowserWindowObject&) = delete;
  BrowserWindowObject& operator=(const BrowserWindowObject&) = delete;

  // The process's id in the high 32 bits, the window's key in the low ones
  // (BrowserBusJoin.h).
  qlonglong Handle() const;
  // Joins the bus, exports the object and owns the window name, then the browser name:
  // browserNameStart with the window's key (BrowserBusJoin). False with the reason when
  // the bus refuses any of it.
  bool JoinBus(const QString& browserNameStart, QString* error);
  // The same through joins, after the windows given to it before (BrowserBusJoinQueue);
  // joined is called once, with the reason when the bus refused any of it, never after
  // LeaveBus.
  void JoinBus(BrowserBusJoinQueue& joins, const QString& browserNameStart,
               BrowserBusJoin::Joined joined);
  // Answers the calls still waiting that the window is gone, then leaves the bus.
  void LeaveBus();

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

  // The bus error of a failure of the browser's, in Polish: doing says what the browser
  // did not do ("nie ustawił okna").
  struct BusError {
    QString name;
    QString text;
  };
  BusError ErrorOf(const QString& doing, const Failure& failure) const;

 protected:
  // What the browser does. Each is answered once, later or at once; an answer that comes
  // after the window has gone is dropped.
  // Reads what is wanted: the frame, the address the window shows.
  virtual void Fetch(Wanted wanted, FetchDone done) = 0;
  // Moves and sizes the window to the rectangle in one go, from normal, maximised or
  // minimised.
  virtual void Write(const FrameRectangle& frame, Done done) = 0;
  // Sends the window to an address it may show.
  virtual void Navigate(const QString& address, Done done) = 0;
  // Closes the window; the close message has no answer.
  virtual void Close() = 0;

  // Takes a call as the bus hands it over; answered: the caller waits for an answer.
  void TakeCall(const QDBusMessage& message, bool answered);
  // The frame read last no longer tells where the window stands.
  void DropFrame();
  // Whether edges written wait to be sent, or a rectangle is on its way to the browser.
  bool FrameBeingWritten() const { return writing_.Busy(); }
  // Sends a reply to a call; the window's connection, unless a test takes it.
  virtual void Deliver(const QDBusMessage& reply);

 private:
  using FrameReady =
      std::function<void(const std::optional<BusError>& error, const FrameRectangle& frame)>;

  void Route(quint64 call, const QDBusMessage& message);
  void Get(quint64 call, const QString& property);
  void GetAll(quint64 call);
  void WithFrame(FrameReady ready);
  QVariantMap Properties(const FrameRectangle& frame, const QString& address) const;

  void Reply(quint64 call, const QVariant& value = QVariant());
  void Fail(quint64 call, const QString& name, const QString& text);
  void Fail(quint64 call, const BusError& error);

  QString browserTitle_;
  quint32 serial_;
  QString connectionName_;
  QDBusConnection connection_;
  bool onBus_ = false;
  // Calls taken and not yet answered, by a number of the window's own.
  QHash<quint64, QDBusMessage> open_;
  quint64 lastCall_ = 0;
  std::optional<FrameRectangle> frame_;
  QElapsedTimer frameAge_;
  QList<FrameReady> frameWaiting_;
  QElapsedTimer clock_;
  FrameWriting<BusError> writing_;
};
