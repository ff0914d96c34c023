// Which compositor window is which browser window, with a desktop and a browser of the
// test's own: identical titles, several windows of one browser, another program's window
// beside them, a window that fills the screen and one that closes in the middle of a read.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

#include "BusProtocol.h"
#include "CompositorPlacement.h"

namespace {

// The fake browser reports only this process as its own. Windows of the other one must be left
// out, whatever their title or frame.
constexpr qint64 kBrowserPid = 4242;
constexpr qint64 kOtherPid = 99;
// What the browser counts in its width beyond the visible frame (Firefox's shadow).
constexpr int kShadow = 52;
// A Wayland client takes a moment to show a new size.
constexpr int kClientMilliseconds = 5;

// QCoreApplication keeps referring to argc and argv, so they are static like the application
// itself. It is made at the first call and shared by all tests, since a process may have only one.
QCoreApplication& Application() {
  static int argc = 1;
  static char name[] = "compositor_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
  return application;
}

// A desktop held in a public list that tests read and change directly. It answers inside the call,
// so the only delays come from the browser's side.
class FakeDesktop : public CompositorWindows {
 public:
  QList<CompositorWindow> windows;

  QString Name() const override { return QStringLiteral("GNOME"); }
  void List(Listed listed) override { listed(windows, QString()); }
  void MoveResizeFrame(const QString& id, const Frame& frame, Placed placed) override {
    CompositorWindow* window = Find(id);
    if (window == nullptr) {
      placed(QStringLiteral("okno zostało zamknięte"));
      return;
    }
    window->frame = frame;
    // A window given a frame of its own stops being maximised, which lets a test notice when a
    // maximised window was touched.
    window->maximised = false;
    placed(QString());
  }
  // The pointer leads into the list and holds only until windows are added or removed; null means
  // that the window is gone.
  CompositorWindow* Find(const QString& id) {
    const auto found = std::find_if(windows.begin(), windows.end(),
                                    [&](const CompositorWindow& each) { return each.id == id; });
    return found == windows.end() ? nullptr : &*found;
  }
  void Remove(const QString& id) {
    windows.removeIf([&](const CompositorWindow& each) { return each.id == id; });
  }
};

// The browser knows its windows by its own numbers. compositorId is the true match, used in here
// to change the right window, and none of the overridden methods gives it away: the placement has
// to work it out from the widths it sees change.
class FakeBrowser : public BrowserWindows {
 public:
  struct Window {
    int id;
    QString compositorId;
    // Separate from the flag on the desktop's window, so a test that maximises a window has to set
    // both.
    bool maximised = false;
  };

  explicit FakeBrowser(FakeDesktop* desktop) : desktop_(desktop) {}

  QList<Window> windows;
  // Counts only widths really changed; a window that is gone or maximised is refused before this
  // goes up.
  int marks = 0;
  // Runs as a window is about to be marked.
  std::function<void(int windowId)> beforeMark;

  QSet<qint64> Processes() const override { return {kBrowserPid}; }
  QList<int> WindowIds() const override {
    QList<int> ids;
    for (const Window& window : windows) {
      ids.append(window.id);
    }
    return ids;
  }
  // Three outcomes: no width and false for a window that is gone, no width and true for a
  // maximised one, otherwise the width before the change and false.
  void ChangeWidth(int windowId, int change, Resized resized) override {
    // Runs before the window is looked up, so a window that the hook removes is already missing
    // below.
    if (beforeMark) {
      beforeMark(windowId);
    }
    const Window* window = Find(windowId);
    if (window == nullptr) {
      resized(std::nullopt, false);
      return;
    }
    if (window->maximised) {
      resized(std::nullopt, true);
      return;
    }
    ++marks;
    // The browser's width includes the shadow: a frame of 640 is reported as 692. A change of 10
    // asks for 702, and SetLater takes the shadow off again, so the frame becomes 650.
    const int widthBefore = desktop_->Find(window->compositorId)->frame.width + kShadow;
    SetLater(window->compositorId, widthBefore + change);
    // Answered before the new width shows on the desktop, so a list read straight afterwards can
    // still hold the old one.
    resized(widthBefore, false);
  }
  void SetWidth(int windowId, int width, Done done) override {
    if (const Window* window = Find(windowId)) {
      SetLater(window->compositorId, width);
    }
    // Called for a missing window too, so that putting widths back does not wait for one that has
    // closed.
    done();
  }

 private:
  const Window* Find(int windowId) const {
    const auto found = std::find_if(windows.cbegin(), windows.cend(),
                                    [&](const Window& each) { return each.id == windowId; });
    return found == windows.cend() ? nullptr : &*found;
  }
  void SetLater(const QString& compositorId, int browserWidth) {
    // Keeps the id and not a pointer, because the list may change before the timer fires. The
    // window is looked up again then, and one that has closed is passed over.
    QTimer::singleShot(kClientMilliseconds, [desktop = desktop_, compositorId, browserWidth] {
      if (CompositorWindow* shown = desktop->Find(compositorId)) {
        shown->frame.width = browserWidth - kShadow;
      }
    });
  }

  FakeDesktop* desktop_;
};

FramePlacement::Answer Await(const std::function<void(FramePlacement::Answered)>& ask) {
  Application();
  std::optional<FramePlacement::Answer> answer;
  // The answer may come inside this call, in which case the loop below does not run at all.
  ask([&](const FramePlacement::Answer& given) { answer = given; });
  QElapsedTimer waited;
  waited.start();
  while (!answer && waited.elapsed() < 30000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  // Records a failure without stopping, and the caller goes on with an empty answer.
  EXPECT_TRUE(answer.has_value()) << "no answer";
  return answer.value_or(FramePlacement::Answer{});
}

FramePlacement::Answer Read(CompositorPlacement& placement, int windowId) {
  return Await([&](FramePlacement::Answered answered) {
    placement.ReadFrame(windowId, std::move(answered));
  });
}

// Three browser windows with the same title and the same size, and another program's
// window with that title too, which must never be taken for one of them.
class PlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application();
    const QString title = QStringLiteral("Nowa karta — Mozilla Firefox");
    // Windows 12 and 13 share even their frame, so only the process tells them apart.
    desktop_.windows = {
        {QStringLiteral("11"), kBrowserPid, title, {40, 30, 640, 480}, false, 1},
        {QStringLiteral("12"), kOtherPid, title, {-100, 60, 640, 480}, false, 2},
        {QStringLiteral("13"), kBrowserPid, title, {-100, 60, 640, 480}, false, 3},
        {QStringLiteral("14"), kBrowserPid, title, {900, 700, 640, 480}, false, 4},
    };
    // The browser's order differs from the compositor's.
    browser_.windows = {
        {3, QStringLiteral("14")}, {1, QStringLiteral("11")}, {2, QStringLiteral("13")}};
  }

  // The browser takes the desktop's address, so the desktop is declared first.
  FakeDesktop desktop_;
  FakeBrowser browser_{&desktop_};
};

// The placement owns its compositor; the test keeps looking at the same desktop.
class SharedDesktop : public CompositorWindows {
 public:
  explicit SharedDesktop(FakeDesktop* desktop) : desktop_(desktop) {}
  QString Name() const override { return desktop_->Name(); }
  void List(Listed listed) override { desktop_->List(std::move(listed)); }
  void MoveResizeFrame(const QString& id, const Frame& frame, Placed placed) override {
    desktop_->MoveResizeFrame(id, frame, std::move(placed));
  }

 private:
  FakeDesktop* desktop_;
};

// The placement owns the wrapper but neither the desktop nor the browser behind it; both must live
// longer than the placement.
std::unique_ptr<CompositorPlacement> PlacementOn(FakeDesktop* desktop, FakeBrowser* browser) {
  return std::make_unique<CompositorPlacement>(std::make_unique<SharedDesktop>(desktop), browser);
}

TEST_F(PlacementTest, IdenticalTitlesAreToldApartByAWidthForAMomentAndTheWidthsComeBack) {
  const auto placement = PlacementOn(&desktop_, &browser_);
  const QList<CompositorWindow> before = desktop_.windows;
  struct Case {
    int windowId;
    Frame frame;
  };
  // The first read starts the round that marks all three windows, and the other two reads use its
  // result. The frames expected have the width from before the mark, not the one shown for a
  // moment.
  for (const Case& each : {Case{1, {40, 30, 640, 480}}, Case{2, {-100, 60, 640, 480}},
                           Case{3, {900, 700, 640, 480}}}) {
    SCOPED_TRACE(each.windowId);
    const FramePlacement::Answer answer = Read(*placement, each.windowId);
    ASSERT_TRUE(answer.Succeeded()) << answer.errorText.toStdString();
    EXPECT_EQ(answer.frame, each.frame);
  }
  // One round marked every window once; a match holds for the window's life.
  EXPECT_EQ(browser_.marks, 3);
  // A repeated read is answered from the match already made: the count stays at 3.
  EXPECT_TRUE(Read(*placement, 2).Succeeded());
  EXPECT_EQ(browser_.marks, 3);
  QElapsedTimer waited;
  waited.start();
  // The widths come back through timers, possibly after the last answer, so the events have to be
  // run until the list equals the copy.
  while (desktop_.windows != before && waited.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  }
  for (int index = 0; index < before.size(); ++index) {
    EXPECT_EQ(desktop_.windows.at(index).frame, before.at(index).frame) << index;
  }
}

TEST_F(PlacementTest, AWindowThatClosesInTheMiddleOfAReadFailsAloneAndTheOthersMatch) {
  browser_.beforeMark = [this](int windowId) {
    if (windowId == 2) {
      // Removed on both sides, as a real closing would be: the desktop stops listing 13 and the
      // browser stops listing 2.
      desktop_.Remove(QStringLiteral("13"));
      browser_.windows.removeIf([](const FakeBrowser::Window& each) { return each.id == 2; });
    }
  };
  const auto placement = PlacementOn(&desktop_, &browser_);
  std::optional<FramePlacement::Answer> gone;
  // Not waited for here: the two reads below run the event loop, and this answer has to arrive by
  // the time they are done.
  placement->ReadFrame(2, [&](const FramePlacement::Answer& answer) { gone = answer; });
  const FramePlacement::Answer first = Read(*placement, 1);
  const FramePlacement::Answer third = Read(*placement, 3);
  ASSERT_TRUE(gone.has_value());
  EXPECT_EQ(gone->errorName, QLatin1String(kBrowserErrorCompositor));
  EXPECT_FALSE(gone->errorText.isEmpty());
  EXPECT_EQ(first.frame, (Frame{40, 30, 640, 480}));
  EXPECT_EQ(third.frame, (Frame{900, 700, 640, 480}));
}

TEST_F(PlacementTest, WindowsThatFillTheScreenMatchInTheOrderTheyWereMadeWithoutAWidth) {
  // Two maximised windows, listed by the compositor in another order than it made them;
  // a width would undo the maximising.
  for (const char* id : {"11", "14"}) {
    desktop_.Find(QLatin1String(id))->maximised = true;
    // Gives the two windows different heights, so the frame read shows which one was matched: 992
    // - 1 = 991 for 11 and 992 - 4 = 988 for 14.
    desktop_.Find(QLatin1String(id))->frame.height = 992 - (id[1] - '0');
  }
  std::swap(desktop_.windows[0], desktop_.windows[3]);
  // The first two browser windows are 3 and 1, which belong to 14 and 11, the ones maximised on
  // the desktop above.
  browser_.windows[0].maximised = true;
  browser_.windows[1].maximised = true;
  const auto placement = PlacementOn(&desktop_, &browser_);
  EXPECT_EQ(Read(*placement, 3).frame, (Frame{900, 700, 640, 988}));
  EXPECT_EQ(Read(*placement, 1).frame, (Frame{40, 30, 640, 991}));
  EXPECT_EQ(Read(*placement, 2).frame, (Frame{-100, 60, 640, 480}));
  // Only window 2 is not maximised, so it alone is marked.
  EXPECT_EQ(browser_.marks, 1);
  EXPECT_TRUE(desktop_.Find(QStringLiteral("14"))->maximised);
}

TEST_F(PlacementTest, OneWindowOfTheBrowserOnTheDesktopNeedsNoMark) {
  desktop_.Remove(QStringLiteral("13"));
  desktop_.Remove(QStringLiteral("14"));
  browser_.windows = {{7, QStringLiteral("11")}};
  const auto placement = PlacementOn(&desktop_, &browser_);
  // Window 12 is still on the desktop but belongs to another process, which leaves a single
  // candidate for the browser's single window.
  EXPECT_EQ(Read(*placement, 7).frame, (Frame{40, 30, 640, 480}));
  EXPECT_EQ(browser_.marks, 0);
}

TEST_F(PlacementTest, AWriteMovesTheMatchedWindowOnlyAndAGoneOneSaysSo) {
  const auto placement = PlacementOn(&desktop_, &browser_);
  const Frame asked{-300, 500, 700, 520};
  // No read comes first, so the write has to find the match itself.
  const FramePlacement::Answer written = Await([&](FramePlacement::Answered answered) {
    placement->WriteFrame(2, asked, std::move(answered));
  });
  ASSERT_TRUE(written.Succeeded()) << written.errorText.toStdString();
  EXPECT_EQ(desktop_.Find(QStringLiteral("13"))->frame, asked);
  // Had the same title and frame as the window written to, and must not have moved.
  EXPECT_EQ(desktop_.Find(QStringLiteral("12"))->frame, (Frame{-100, 60, 640, 480}));

  // Gone from the desktop only, while the browser still lists window 2: the write has to report
  // the failure and not pick another window.
  desktop_.Remove(QStringLiteral("13"));
  const FramePlacement::Answer gone = Await([&](FramePlacement::Answered answered) {
    placement->WriteFrame(2, asked, std::move(answered));
  });
  EXPECT_EQ(gone.errorName, QLatin1String(kBrowserErrorCompositor));
}

}  // namespace
