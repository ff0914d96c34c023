// The bridge's rectangle writer in-process, against the test in Chromium's place: which
// DevTools commands a move costs, and how a window the window manager pushed is sent back.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <vector>

#include "ChromiumRectangleWriter.h"

namespace {

// One command the writer handed over, kept with its answer callback. Nothing is answered by
// itself: a test calls answered when it wants Chromium's reply to arrive, so it can check what the
// writer does in between.
struct Sent {
  QString method;
  QJsonObject parameters;
  ChromiumRectangleWriter::Answered answered;
};

QJsonObject Bounds(int left, int top, int width, int height, const char* state = "normal") {
  return {{QStringLiteral("left"), left},
          {QStringLiteral("top"), top},
          {QStringLiteral("width"), width},
          {QStringLiteral("height"), height},
          {QStringLiteral("windowState"), QLatin1String(state)}};
}

// QJsonObject keeps its keys sorted, so the compact text is the same whatever order the writer
// filled them in. Expected strings must list keys alphabetically: height before width, left before
// top.
QString Text(const QJsonObject& object) {
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

class WriterTest : public ::testing::Test {
 protected:
  // Runs the event loop until Chromium has been sent count commands in all, within a
  // generous bound.
  bool WaitForCommands(std::size_t count) {
    QElapsedTimer waited;
    waited.start();
    // Processing events is what lets the writer's delayed work run; a plain sleep here would never
    // bring the next command.
    while (sent_.size() < count && waited.elapsed() < 30000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return sent_.size() >= count;
  }

  // Declared before writer_, whose callbacks use both this list and busy_: members are built in
  // order and destroyed in reverse, so the writer never outlives what it refers to.
  std::vector<Sent> sent_;
  bool busy_ = false;
  ChromiumRectangleWriter writer_{3,
                                  [this](const QString& method, const QJsonObject& parameters,
                                         const ChromiumRectangleWriter::Answered& answered) {
                                    sent_.push_back({method, parameters, answered});
                                  },
                                  [this] { return busy_; }};
};

TEST_F(WriterTest, TheSizeGoesFirstThenThePlaceAndWhatDoesNotChangeIsNotSent) {
  struct Case {
    const char* name;
    QJsonObject from;
    FrameRectangle to;
    std::vector<QString> bounds;
  };
  // Each case gives the bounds observed, the rectangle asked for and the exact commands expected,
  // in order. In the first, all four numbers differ and two commands go, 1000 by 500 and then -50,
  // 30. In the last no number differs, only the state, and the size still goes along with it.
  const Case cases[] = {
      {"size and place",
       Bounds(10, 20, 640, 480),
       {-50, 30, 1000, 500},
       {R"({"height":500,"width":1000})", R"({"left":-50,"top":30})"}},
      {"the place alone", Bounds(10, 20, 640, 480), {0, 0, 640, 480}, {R"({"left":0,"top":0})"}},
      {"the size alone",
       Bounds(10, 20, 640, 480),
       {10, 20, 700, 480},
       {R"({"height":480,"width":700})"}},
      {"nothing", Bounds(10, 20, 640, 480), {10, 20, 640, 480}, {}},
      {"maximised: normal first, with the size, though it does not change",
       Bounds(10, 20, 640, 480, "maximized"),
       {10, 20, 640, 480},
       {R"({"height":480,"width":640,"windowState":"normal"})"}},
  };
  for (const Case& move : cases) {
    SCOPED_TRACE(move.name);
    sent_.clear();
    // A new writer for each case, since a writer remembers where the window stands and would carry
    // that over from the case before.
    ChromiumRectangleWriter writer(
        3,
        [this](const QString& method, const QJsonObject& parameters,
               const ChromiumRectangleWriter::Answered& answered) {
          sent_.push_back({method, parameters, answered});
        },
        [] { return false; });
    writer.Observe(move.from);
    // A marker that differs from the empty string meaning success, so a write that never calls
    // back fails the last check.
    QString written = QStringLiteral("(not answered)");
    writer.Write(move.to, [&written](const QString& error) { written = error; });
    // Checked before any answer is given: the writer sends the place without waiting for the reply
    // to the size. With nothing to send, Write has to report success by itself, as no answer will
    // follow.
    ASSERT_EQ(sent_.size(), move.bounds.size());
    for (std::size_t i = 0; i < sent_.size(); ++i) {
      EXPECT_EQ(sent_[i].method, QStringLiteral("Browser.setWindowBounds"));
      EXPECT_EQ(sent_[i].parameters.value(QStringLiteral("windowId")).toInt(), 3);
      EXPECT_EQ(Text(sent_[i].parameters.value(QStringLiteral("bounds")).toObject()),
                move.bounds[i]);
    }
    for (const Sent& each : sent_) {
      each.answered({}, QString());
    }
    EXPECT_EQ(written, QString());
  }
}

TEST_F(WriterTest, ARefusalOfEitherStepIsTheWritesAndTheNextWriteSendsEverything) {
  writer_.Observe(Bounds(10, 20, 640, 480));
  QString written = QStringLiteral("(not answered)");
  // Left goes from 10 to 5000 and width from 640 to 700, so both steps are needed.
  writer_.Write({5000, 20, 700, 480}, [&written](const QString& error) { written = error; });
  ASSERT_EQ(sent_.size(), 2U);
  sent_[0].answered({}, QStringLiteral("Invalid value for bounds."));
  // The refusal is held back until the second step is answered too, and the later success must not
  // replace it.
  EXPECT_EQ(written, QStringLiteral("(not answered)"));
  sent_[1].answered({}, QString());
  EXPECT_EQ(written, QStringLiteral("Invalid value for bounds."));
  // Where the window stands is not known now: nothing is left out.
  writer_.Write({10, 20, 700, 480}, [](const QString&) {});
  // Measured against the bounds observed at the start, only the width differs and one command
  // would do. After the refusal both steps go, so 2 + 2 = 4.
  EXPECT_EQ(sent_.size(), 4U);
}

// Chromium believes the window where it was sent; openbox pushed it back onto the screen.
// (That no fourth correction follows has no later event to wait for, and is not checked.)
TEST_F(WriterTest, AWindowPushedAwayIsSentBackAFewTimesAtMost) {
  writer_.Observe(Bounds(10, 20, 640, 480));
  writer_.Write({900, 300, 800, 500}, [](const QString&) {});
  ASSERT_EQ(sent_.size(), 2U);
  sent_[0].answered({}, QString());
  sent_[1].answered({}, QString());
  std::size_t expected = 2;
  // Each round costs two commands, a question and a correction: the first round uses indexes 2 and
  // 3, the next 4 and 5.
  for (int correction = 1; correction <= ChromiumRectangleWriter::kMostCorrections; ++correction) {
    SCOPED_TRACE(correction);
    // The question comes later, from the event loop, so it has to be waited for. The correction is
    // sent while the answer is being handled, which is why its count is checked without waiting.
    ASSERT_TRUE(WaitForCommands(expected + 1));
    EXPECT_EQ(sent_[expected].method, QStringLiteral("Browser.getWindowBounds"));
    sent_[expected].answered({{QStringLiteral("bounds"), Bounds(480, 300, 800, 500)}}, QString());
    // Only the place is wrong, so only the place goes.
    ASSERT_EQ(sent_.size(), expected + 2);
    EXPECT_EQ(Text(sent_[expected + 1].parameters.value(QStringLiteral("bounds")).toObject()),
              QStringLiteral(R"({"left":900,"top":300})"));
    sent_[expected + 1].answered({}, QString());
    expected += 2;
  }
}

TEST_F(WriterTest, AWindowWhereAskedIsLeftAlone) {
  writer_.Observe(Bounds(10, 20, 640, 480));
  writer_.Write({0, 0, 640, 480}, [](const QString&) {});
  ASSERT_EQ(sent_.size(), 1U);
  sent_[0].answered({}, QString());
  // The check after a write also follows a write of a single step.
  ASSERT_TRUE(WaitForCommands(2));
  sent_[1].answered({{QStringLiteral("bounds"), Bounds(0, 0, 640, 480)}}, QString());
  EXPECT_EQ(sent_.size(), 2U);
}

}  // namespace

int main(int argc, char** argv) {
  // The event loop and timers need an application object, which has to live until the last test
  // has run.
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
