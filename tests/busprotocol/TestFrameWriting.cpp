// The rule every host follows for Kafran's writes of the frame, one edge a call, against
// a browser and a clock the test plays: what goes to the browser, when, and which call
// answers what it said.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "FrameWriting.h"

namespace {

using Writing = FrameWriting<std::string>;

struct Browser {
  std::uint64_t now = 0;
  std::vector<std::pair<std::uint64_t, std::function<void()>>> timers;
  std::vector<Writing::FrameRead> reads;
  std::vector<std::pair<FrameRectangle, Writing::Done>> sends;
  Writing writing{
      {.read = [this](const Writing::FrameRead& read) { reads.push_back(read); },
       .send = [this](const FrameRectangle& rectangle,
                      const Writing::Done& done) { sends.emplace_back(rectangle, done); },
       .after =
           [this](int milliseconds, std::function<void()> run) {
             timers.emplace_back(now + static_cast<std::uint64_t>(milliseconds), std::move(run));
           },
       .now = [this] { return now; }}};
  // Each call's answer, once it has one: nothing for success, else the refusal.
  std::vector<std::optional<std::optional<std::string>>> answers;

  std::size_t Write(FrameEdge edge, int value) {
    const std::size_t call = answers.size();
    answers.emplace_back();
    writing.Write(edge, value, [this, call](const std::optional<std::string>& refusal) {
      ASSERT_FALSE(answers[call].has_value()) << "answered twice";
      answers[call] = refusal;
    });
    return call;
  }
  // A call of another kind; its answer is what it was given to answer instead of itself.
  std::size_t Other(bool answered = true) {
    const std::size_t call = answers.size();
    answers.emplace_back();
    writing.BeforeOtherCall(answered, [this, call](const std::optional<std::string>& refusal) {
      answers[call] = refusal;
    });
    return call;
  }
  void Advance(std::uint64_t milliseconds) {
    now += milliseconds;
    for (std::size_t i = 0; i < timers.size(); ++i) {
      if (timers[i].second && timers[i].first <= now) {
        std::exchange(timers[i].second, {})();
      }
    }
  }
  void AnswerRead(const FrameRectangle& frame) {
    std::exchange(reads, {}).at(0)(std::nullopt, frame);
  }
  void AnswerSend(std::optional<std::string> refusal = std::nullopt) {
    auto [rectangle, done] = std::move(sends.at(0));
    sends.erase(sends.begin());
    done(refusal);
  }
  bool Done(std::size_t call) const {
    return answers[call].has_value() && !answers[call]->has_value();
  }
};

constexpr FrameRectangle kFrame{10, 20, 640, 480};

TEST(FrameWriting, FourWritesInAnyOrderMoveTheWindowOnceAndTheLastWaitsForTheBrowser) {
  struct Case {
    const char* name;
    std::vector<std::pair<FrameEdge, int>> writes;
    FrameRectangle sent;
  };
  const Case cases[] = {
      {"Kafran's order",
       {{FrameEdge::Left, -50},
        {FrameEdge::Top, 30},
        {FrameEdge::Width, 1000},
        {FrameEdge::Height, 500}},
       {-50, 30, 1000, 500}},
      {"backwards",
       {{FrameEdge::Height, 1}, {FrameEdge::Width, 2}, {FrameEdge::Top, 3}, {FrameEdge::Left, 4}},
       {4, 3, 2, 1}},
      {"an edge twice: the four are complete at the fifth write",
       {{FrameEdge::Left, 1},
        {FrameEdge::Left, 2},
        {FrameEdge::Top, 3},
        {FrameEdge::Width, 4},
        {FrameEdge::Height, 5}},
       {2, 3, 4, 5}},
  };
  for (const Case& order : cases) {
    SCOPED_TRACE(order.name);
    Browser browser;
    std::vector<std::size_t> calls;
    for (const auto& [edge, value] : order.writes) {
      calls.push_back(browser.Write(edge, value));
      if (calls.size() == 1) {
        // The first starts from where the frame stands.
        ASSERT_EQ(browser.reads.size(), 1U);
        browser.AnswerRead(kFrame);
      }
    }
    EXPECT_TRUE(browser.reads.empty());
    ASSERT_EQ(browser.sends.size(), 1U);
    EXPECT_EQ(browser.sends[0].first, order.sent);
    for (std::size_t i = 0; i + 1 < calls.size(); ++i) {
      EXPECT_TRUE(browser.Done(calls[i])) << i;
    }
    EXPECT_FALSE(browser.answers[calls.back()].has_value());
    browser.AnswerSend();
    EXPECT_TRUE(browser.Done(calls.back()));
    // Nothing is left to go later.
    browser.Advance(Writing::kGatherMilliseconds);
    EXPECT_TRUE(browser.sends.empty());
  }
}

TEST(FrameWriting, WritesSentTogetherShareOneReadOfTheFrame) {
  Browser browser;
  const std::size_t left = browser.Write(FrameEdge::Left, 7);
  const std::size_t top = browser.Write(FrameEdge::Top, 8);
  ASSERT_EQ(browser.reads.size(), 2U);
  browser.reads[0](std::nullopt, kFrame);
  browser.reads[1](std::nullopt, FrameRectangle{99, 99, 99, 99});
  EXPECT_TRUE(browser.Done(left));
  EXPECT_TRUE(browser.Done(top));
  browser.Write(FrameEdge::Width, 9);
  browser.Write(FrameEdge::Height, 10);
  ASSERT_EQ(browser.sends.size(), 1U);
  EXPECT_EQ(browser.sends[0].first, (FrameRectangle{7, 8, 9, 10}));
}

TEST(FrameWriting, ARefusalIsTheErrorOfTheWriteThatCompletesTheRectangleAndIsNotAskedAgain) {
  Browser browser;
  browser.Write(FrameEdge::Left, 5000);
  browser.AnswerRead(kFrame);
  browser.Write(FrameEdge::Top, 20);
  browser.Write(FrameEdge::Width, 640);
  const std::size_t height = browser.Write(FrameEdge::Height, 480);
  browser.AnswerSend("refused");
  EXPECT_EQ(browser.answers[height], std::optional<std::optional<std::string>>("refused"));
  // Said once: the next call does its own work.
  EXPECT_TRUE(browser.Done(browser.Other()));
  // The next write starts from the frame again, not from the refused rectangle.
  browser.Write(FrameEdge::Top, 30);
  ASSERT_EQ(browser.reads.size(), 1U);
  browser.AnswerRead(kFrame);
  browser.Advance(Writing::kGatherMilliseconds);
  ASSERT_EQ(browser.sends.size(), 1U);
  EXPECT_EQ(browser.sends[0].first, (FrameRectangle{10, 30, 640, 480}));
}

TEST(FrameWriting, FewerEdgesGoAfterTheGatheringTimeAndTheNextAnsweredCallCarriesTheRefusal) {
  Browser browser;
  const std::size_t left = browser.Write(FrameEdge::Left, 1);
  browser.AnswerRead(kFrame);
  EXPECT_TRUE(browser.Done(left));
  browser.Advance(Writing::kGatherMilliseconds - 1);
  // Another write starts the gathering time again.
  browser.Write(FrameEdge::Top, 2);
  browser.Advance(Writing::kGatherMilliseconds - 1);
  EXPECT_TRUE(browser.sends.empty());
  browser.Advance(1);
  ASSERT_EQ(browser.sends.size(), 1U);
  EXPECT_EQ(browser.sends[0].first, (FrameRectangle{1, 2, 640, 480}));
  // A call that comes while it is on its way waits for it.
  const std::size_t waiting = browser.Other();
  EXPECT_FALSE(browser.answers[waiting].has_value());
  browser.AnswerSend("refused");
  EXPECT_EQ(browser.answers[waiting], std::optional<std::optional<std::string>>("refused"));
  EXPECT_TRUE(browser.Done(browser.Other()));

  // Sent with no call waiting, the refusal waits for a call with an answer to carry it: a
  // close message has none.
  browser.Write(FrameEdge::Left, 3);
  browser.AnswerRead(kFrame);
  browser.Advance(Writing::kGatherMilliseconds);
  browser.AnswerSend("refused again");
  EXPECT_TRUE(browser.Done(browser.Other(false)));
  EXPECT_EQ(browser.answers[browser.Write(FrameEdge::Width, 4)],
            std::optional<std::optional<std::string>>("refused again"));
}

TEST(FrameWriting, ACallOfAnotherKindSendsTheEdgesFirstAndComesAfterThem) {
  Browser browser;
  browser.Write(FrameEdge::Width, 700);
  browser.AnswerRead(kFrame);
  const std::size_t read = browser.Other();
  ASSERT_EQ(browser.sends.size(), 1U);
  EXPECT_EQ(browser.sends[0].first, (FrameRectangle{10, 20, 700, 480}));
  EXPECT_FALSE(browser.answers[read].has_value());
  browser.AnswerSend();
  EXPECT_TRUE(browser.Done(read));
  // The gathering time that was running finds nothing left to send.
  browser.Advance(Writing::kGatherMilliseconds);
  EXPECT_TRUE(browser.sends.empty());
}

TEST(FrameWriting, TheRectangleAskedForHoldsForASecondThenTheFrameCountsAgain) {
  Browser browser;
  browser.Write(FrameEdge::Left, 1);
  browser.AnswerRead(kFrame);
  browser.Advance(Writing::kAskedLifetimeMilliseconds - 1);
  browser.Write(FrameEdge::Top, 2);
  EXPECT_TRUE(browser.reads.empty());
  ASSERT_TRUE(browser.writing.Asked());
  EXPECT_EQ(*browser.writing.Asked(), (FrameRectangle{1, 2, 640, 480}));
  browser.Advance(Writing::kAskedLifetimeMilliseconds);
  EXPECT_FALSE(browser.writing.Asked());
  // Moved by the person meanwhile, the window keeps the edges not written.
  browser.Write(FrameEdge::Left, 3);
  ASSERT_EQ(browser.reads.size(), 1U);
  browser.AnswerRead({100, 200, 300, 400});
  browser.Advance(Writing::kGatherMilliseconds);
  ASSERT_EQ(browser.sends.size(), 3U);
  EXPECT_EQ(browser.sends[2].first, (FrameRectangle{3, 200, 300, 400}));
}

// Edges written while a rectangle is on its way build on it; when it is refused they are
// lost with it, and they were answered already: the next call says so.
TEST(FrameWriting, EdgesWrittenWhileARefusedRectangleWasOnItsWayAreNotLostSilently) {
  Browser browser;
  browser.Write(FrameEdge::Left, 1);
  browser.AnswerRead(kFrame);
  browser.Write(FrameEdge::Top, 2);
  browser.Write(FrameEdge::Width, 3);
  const std::size_t height = browser.Write(FrameEdge::Height, 4);
  EXPECT_TRUE(browser.Done(browser.Write(FrameEdge::Left, 5)));
  browser.AnswerSend("refused");
  EXPECT_EQ(browser.answers[height], std::optional<std::optional<std::string>>("refused"));
  EXPECT_EQ(browser.answers[browser.Other()], std::optional<std::optional<std::string>>("refused"));
  browser.Advance(Writing::kGatherMilliseconds);
  EXPECT_TRUE(browser.sends.empty());
}

}  // namespace
