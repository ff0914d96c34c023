#pragma once

#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "ChromiumSession.h"

// The bridge's own object on the session bus (BusProtocol.h): it keeps Chromium running
// while there are windows, and starts it again, with the same profile, when a window is
// asked for after Chromium has ended. The interface is pl.kafran.Chromium.xml in the bus
// protocol, which moc cannot read: the bridge's tests hold what QtDBus makes of this
// class equal to it.
class ChromiumBridge : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "pl.kafran.Chromium")

 public:
  // Chromium is started as program, with the profile folder, the folder for its disk
  // cache and the flags given for every start.
  ChromiumBridge(QString program, QString profile, QString cache, QStringList flags,
                 QObject* parent = nullptr);

  // Starts Chromium as a person starting the browser would: with its own first window,
  // or one for the addresses given. False with the reason when it cannot be started.
  bool StartChromium(const QStringList& addresses, QString* error);

 public Q_SLOTS:
  // Opens a new Chromium window at the address; the reply comes once Chromium has
  // created it. An address a window may not go to (BrowserAddresses.h) is refused.
  void OpenWindow(const QString& address);

 private:
  struct Request {
    QString address;
    QDBusMessage call;
    // A request that met a Chromium on its way out goes to the next one, once.
    bool retried = false;
  };

  void Serve(Request request);
  ChromiumSession* StartSession(const QStringList& arguments, QString* error);
  void OnSessionEnded(ChromiumSession* session);
  QStringList Arguments(bool ownFirstWindow, const QStringList& addresses) const;

  QString program_;
  QString profile_;
  QString cache_;
  QStringList flags_;
  // The bridge's own extension in the profile (ChromiumSession.h), or empty.
  QString helper_;
  ChromiumSession* session_ = nullptr;
  // Requests that came while Chromium was ending: they wait for its profile to be free.
  QList<Request> waiting_;
};
