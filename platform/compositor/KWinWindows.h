#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QHash>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "CompositorWindows.h"

// KWin's windows through its scripting: each call loads a small script over the session
// bus (org.kde.kwin.Scripting), runs it, and the script calls back with its answer
// (KWin scripts have no other way out), which this object takes at kAnswerPath. Only KWin
// may answer. Nothing is installed: KWin offers this to every program of the session.
class KWinWindows : public QDBusVirtualObject, public CompositorWindows {
 public:
  static constexpr char kService[] = "org.kde.KWin";
  static constexpr char kAnswerPath[] = "/pl/kafran/KWinAnswer";
  static constexpr char kAnswerInterface[] = "pl.kafran.KWinAnswer";

  explicit KWinWindows(QDBusConnection bus);
  ~KWinWindows() override;

  KWinWindows(const KWinWindows&) = delete;
  KWinWindows& operator=(const KWinWindows&) = delete;

  // Takes the scripts' answers on the bus; false with the reason when it cannot.
  bool Listen(QString* error);

  QString Name() const override { return QStringLiteral("KDE"); }
  void List(Listed listed) override;
  void MoveResizeFrame(const QString& id, const Frame& frame, Placed placed) override;

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  // The script's answer (JSON), or nothing and the reason.
  using Answered = std::function<void(const std::optional<QString>& json, const QString& error)>;
  struct Waiting {
    QString plugin;
    Answered answered;
  };

  // Runs the script, whose last statement leaves its answer in a constant named answer.
  // One runs at a time: KWin 5 numbers its scripts by their place in its list, so a
  // script unloaded while another waits would hand that one's number to the next.
  void RunScript(const QString& body, Answered answered);
  void StartNext();
  void Finish(const QString& token, const std::optional<QString>& json, const QString& error);

  QDBusConnection bus_;
  QString kwin_;
  QTemporaryDir folder_;
  quint64 lastToken_ = 0;
  QHash<QString, Waiting> waiting_;
  QList<std::pair<QString, Answered>> queue_;
  bool running_ = false;
};
