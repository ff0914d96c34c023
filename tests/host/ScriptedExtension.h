#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// kafran-host as a process of the test's own, with the test in the extension's place on
// its standard input and output: the test sends events and answers as the extension
// would, byte for byte, and reads the host's commands.
class ScriptedExtension {
 public:
  // The arguments Chromium gives the host for the Kafran extension.
  static QStringList ChromiumArguments();
  // The arguments Firefox gives the host for the Kafran extension.
  static QStringList FirefoxArguments();

  // The test's environment as an X11 session's, where the browser places its windows:
  // without what would make the host look for a Wayland compositor.
  static QProcessEnvironment X11Session();

  // Starts the host with the arguments and waits until it owns its name on the bus.
  explicit ScriptedExtension(const QStringList& arguments = ChromiumArguments(),
                             const QProcessEnvironment& environment = X11Session());
  // Closes the host's input, as a browser that quits does, and waits for it to end.
  ~ScriptedExtension();

  ScriptedExtension(const ScriptedExtension&) = delete;
  ScriptedExtension& operator=(const ScriptedExtension&) = delete;

  // A message as the browser frames it: the body's length in 4 little-endian bytes first.
  static QByteArray Frame(const QByteArray& body);

  void SendBytes(const QByteArray& bytes);
  void Send(const QJsonObject& message);
  // The first listing the extension sends once connected.
  void SendWindows(const QJsonArray& windows);

  // The host's next command; an empty object, after a failed expectation, when none
  // comes within a generous limit.
  QJsonObject NextCommand();
  // The host's next command if one comes within the time given, which may be 0.
  bool TakeCommand(QJsonObject* command, int waitMilliseconds);
  void Answer(const QJsonObject& command, const QJsonValue& result);
  void Refuse(const QJsonObject& command, const QString& reason);

  // Closes the host's input and waits for the host to end; its exit code, or -1.
  int CloseAndWait();
  // What the host wrote to its error stream so far; all of it once it has ended.
  QByteArray ErrorOutput();

  qint64 Pid() const { return process_.processId(); }
  // The host's own bus name.
  QString HostName(const QString& kind = QStringLiteral("chromium")) const;
  // The handle and window name of the host's serial-th window, counted from 1, once it
  // has been on the bus: 0 and a name no window owns before.
  qlonglong Handle(quint32 serial) const;
  QString WindowName(quint32 serial) const;

 private:
  bool TakeFrame(QJsonObject* message);

  QProcess process_;
  QByteArray received_;
  QByteArray errors_;
  mutable QHash<quint32, qlonglong> handles_;
};

// What the extension reports of a tab and a window.
QJsonObject TabReport(int id, int windowId, const QString& url, bool active);
QJsonObject WindowReport(int id, int left, int top, int width, int height,
                         const QJsonArray& tabs = {});
