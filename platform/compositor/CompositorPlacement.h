#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

#include "BrowserWindows.h"
#include "CompositorWindows.h"
#include "FramePlacement.h"

// Frames read and written through the compositor, for a browser whose windows the
// extension knows by its own ids and the compositor by ids of its own.
//
// Which compositor window is which browser window: the compositor's windows of the
// browser's processes are the candidates. Where one browser window and one candidate are
// left, they match. Otherwise every browser window not matched yet is marked at once by a
// width of its own (8, then 16... pixels narrower or wider, through the extension); the
// candidate whose width changed by that much is the window, whatever the titles say. A
// window that fills the screen is not marked (a width would undo that); it, and a window
// whose mark the compositor never showed (Chromium under KWin takes no width from its
// extension), match in the order the browser and the compositor made them, where both
// have as many left.
// The compositor then puts the marked frames back (the browser, for a window not found),
// and the round ends once it shows them back. A match holds for the window's life, so a
// window costs this once; a window that closes meanwhile drops out of the round and the
// others still match.
class CompositorPlacement : public QObject, public FramePlacement {
 public:
  // The longest a round may take, well within the host's answer time.
  static constexpr int kRoundMilliseconds = 2500;
  static constexpr int kMarkStep = 8;
  // A write is answered once the compositor has shown the frame asked for this long
  // (a client may still undo a move it has not acknowledged), or after kSettleMilliseconds
  // where the compositor holds it elsewhere.
  static constexpr int kStillMilliseconds = 80;
  static constexpr int kSettleMilliseconds = 900;

  // browser outlives the placement.
  CompositorPlacement(std::unique_ptr<CompositorWindows> compositor, BrowserWindows* browser);

  void ReadFrame(int windowId, Answered answered) override;
  void WriteFrame(int windowId, const Frame& frame, Answered answered) override;

  // The width change that marks the index-th window of a round (from 0).
  static int MarkOf(int index);

 private:
  using Found =
      std::function<void(const std::optional<CompositorWindow>& window, const Answer& failure)>;
  struct Mark {
    int windowId = 0;
    int change = 0;
    int widthBefore = 0;
    QString matchedId;
  };
  // A write waiting for the compositor to show its frame.
  struct Settling {
    QString id;
    Frame frame;
    QElapsedTimer age;
    QElapsedTimer inPlace;
    bool askedAgain = false;
    Answered answered;
  };
  struct Round {
    QHash<QString, CompositorWindow> before;
    QList<Mark> marks;
    // Browser windows that fill the screen, which no width marks.
    QList<int> maximised;
    int pending = 0;
    QElapsedTimer age;
  };

  // The compositor's windows; calls made while a listing is on its way share its answer
  // (KWin runs a script for each).
  void List(CompositorWindows::Listed listed);
  void Find(int windowId, bool mayMatch, Found found);
  void AwaitFrame(const std::shared_ptr<Settling>& settling);
  QList<CompositorWindow> Own(const QList<CompositorWindow>& all);
  void StartRound();
  void Watch(const std::shared_ptr<Round>& round);
  void MatchLeftInOrder(const Round& round);
  void GiveBack(const std::shared_ptr<Round>& round);
  void WatchGivenBack(const std::shared_ptr<Round>& round);
  void EndRound(const QString& error = QString());
  Answer Failure(const QString& reason) const;

  std::unique_ptr<CompositorWindows> compositor_;
  BrowserWindows* browser_;
  // Browser window id to the compositor's id.
  QHash<int, QString> matched_;
  QList<std::pair<int, Found>> waiting_;
  QList<CompositorWindows::Listed> listWaiting_;
  bool matching_ = false;
};
