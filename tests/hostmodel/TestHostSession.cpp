// The shared host model in-process, on a loop whose clock the test moves: what the
// extension's messages do to the windows and tabs, and how commands meet their answers.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "FrameReader.h"
#include "HostSession.h"

namespace {

// A deadline is kept as an absolute clock reading, so a callback stays put until Advance carries
// the clock to or past it. No real time passes in these tests.
class ManualLoop : public HostLoop {
 public:
  // A multimap lets callbacks share a deadline, and those with equal deadlines run in the order
  // they were added.
  void After(int milliseconds, std::function<void()> run) override {
    due_.emplace(now_ + static_cast<std::uint64_t>(milliseconds), std::move(run));
  }
  std::uint64_t Now() const override { return now_; }

  // The clock jumps to its final value before anything runs, so a callback due at 1050 that runs
  // during a jump from 1000 to 1200 reads 1200 from Now(). Callbacks run by deadline, and one they
  // schedule runs in the same call if it is already due.
  void Advance(std::uint64_t milliseconds) {
    now_ += milliseconds;
    while (!due_.empty() && due_.begin()->first <= now_) {
      // The callback is moved out and its entry erased before it runs, because it may call After
      // and put a new entry at the front. Erasing afterwards could then drop the wrong one.
      const auto run = std::move(due_.begin()->second);
      due_.erase(due_.begin());
      run();
    }
  }

 private:
  // Starting above zero keeps a LastFocused() of 0, read before any focus event, distinct from a
  // reading of this clock.
  std::uint64_t now_ = 1000;
  std::multimap<std::uint64_t, std::function<void()>> due_;
};

class SessionTest : public ::testing::Test {
 protected:
  // The messages the host wrote, read back through the framing.
  std::vector<Json> Written() {
    // A fresh reader goes over everything written since the test began. Nothing is consumed, so a
    // second call returns the earlier messages again.
    std::vector<Json> messages;
    FrameReader reader([&](const Json& message) { messages.push_back(message); });
    reader.Take(written_);
    return messages;
  }

  void Receive(const char* text) {
    const std::optional<Json> message = Json::Parse(text);
    // A failed ASSERT returns from this helper alone. The test goes on, without the message having
    // reached the session.
    ASSERT_TRUE(message) << text;
    session_.Receive(*message);
  }

  ManualLoop loop_;
  std::string written_;
  // Windows that joined, and (negated) windows that left.
  std::vector<int> changes_;
  // What each window read as it joined.
  std::map<int, std::string> addressOnJoining_;
  // Declared last because its callbacks use the members above: they are built before it and
  // destroyed after it.
  HostSession session_{loop_,
                       [this](std::string frame, std::string*) {
                         written_ += frame;
                         return true;
                       },
                       {.added =
                            [this](int windowId) {
                              changes_.push_back(windowId);
                              // The address is read inside the callback, so it shows what the
                              // model already held at the moment of joining, not what it learned
                              // later.
                              addressOnJoining_[windowId] = session_.Model().AddressOf(windowId);
                              return true;
                            },
                        .removed = [this](int windowId) { changes_.push_back(-windowId); }}};
};

TEST_F(SessionTest, AnAnswerMeetsItsCommandOnceAndNothingElseDoes) {
  std::vector<std::string> answers;
  // The timeout is looked at first, then the refusal. The result's text is recorded when neither
  // applies.
  const auto record = [&](const CommandReply& reply) {
    answers.push_back(reply.timedOut          ? "late"
                      : reply.refusal.empty() ? reply.result.Text()
                                              : reply.refusal);
  };
  session_.Commands().Send("getWindow", Json{{"windowId", 4}}, record);
  session_.Commands().Send("closeWindow", Json{{"windowId", 5}}, record);
  const std::vector<Json> commands = Written();
  // An ASSERT, since the lines below index both elements.
  ASSERT_EQ(commands.size(), 2U);
  EXPECT_EQ(commands[0]["command"].StringOr(), "getWindow");
  EXPECT_EQ(commands[0]["windowId"].IntOr(-1), 4);
  EXPECT_EQ(commands[0]["id"].IntOr(-1), 1);
  EXPECT_EQ(commands[1]["id"].IntOr(-1), 2);

  // Ids no command has, and ids that no integer type holds, reach no command.
  for (const char* stranger : {R"({"reply":1e308,"result":0})", R"({"reply":-1e308,"result":0})",
                               R"({"reply":9.3e18,"result":0})", R"({"reply":0,"result":0})",
                               R"({"reply":1.5,"result":0})", R"({"reply":"1","result":0})",
                               R"({"reply":3,"result":0})"}) {
    Receive(stranger);
  }
  EXPECT_TRUE(answers.empty());
  Receive(R"({"reply":2,"error":"No window with id: 5."})");
  // Command 2 was settled by the line above, so this second answer finds nothing to call. Command
  // 1 is still waiting and times out in the Advance that follows, after which its own answer is
  // dropped too.
  Receive(R"({"reply":2,"result":"again"})");
  loop_.Advance(CommandChannel::kAnswerMilliseconds);
  Receive(R"({"reply":1,"result":"too late"})");
  EXPECT_EQ(answers, (std::vector<std::string>{"No window with id: 5.", "late"}));
}

TEST_F(SessionTest, WindowsAndTheirActiveTabsFollowTheEvents) {
  Receive(R"({"event":"windows","windows":[
    {"id":9,"tabs":[{"id":90,"url":"https://b.example/","active":true}]},
    {"id":4,"tabs":[{"id":40,"url":"https://a.example/","active":true},
                    {"id":41,"url":"https://c.example/","active":false}]}]})");
  const BrowserModel& model = session_.Model();
  // The report names 9 before 4, yet the list comes out in ascending order. The windows joined in
  // that order as well, as changes_ shows at the end.
  EXPECT_EQ(model.Windows(), (std::vector<int>{4, 9}));
  // An event and the addresses both windows must read after it. The steps build on one another:
  // the update of tab 40 shows only when that tab is activated five steps later, so reordering
  // them changes the expected values.
  struct Step {
    const char* event;
    const char* address4;
    const char* address9;
  };
  const Step steps[] = {
      {R"({"event":"tabActivated","tabId":41,"windowId":4})", "https://c.example/",
       "https://b.example/"},
      // A page loading in the background changes nothing on screen.
      {R"({"event":"tabUpdated","tab":{"id":40,"windowId":4,"url":"https://d.example/"}})",
       "https://c.example/", "https://b.example/"},
      // The active tab dragged to the other window: the first shows nothing until the
      // browser activates another tab there.
      {R"({"event":"tabDetached","tabId":41,"windowId":4})", "", "https://b.example/"},
      {R"({"event":"tabAttached","tabId":41,"windowId":9})", "", "https://b.example/"},
      {R"({"event":"tabActivated","tabId":41,"windowId":9})", "", "https://c.example/"},
      {R"({"event":"tabActivated","tabId":40,"windowId":4})", "https://d.example/",
       "https://c.example/"},
      {R"({"event":"tabRemoved","tabId":41,"windowId":9})", "https://d.example/", ""},
      // A new-tab page reads as the blank page Kafran looks for.
      {R"({"event":"tabCreated","tab":{"id":91,"windowId":9,"url":"","pendingUrl":"chrome://newtab/","active":true}})",
       "https://d.example/", "about:blank"},
      // A full report of a window: tabs it does not name have left it.
      {R"({"event":"windowCreated","window":{"id":4,"tabs":[{"id":42,"url":"about:newtab","active":false}]}})",
       "", "about:blank"},
      {R"({"event":"tabActivated","tabId":40,"windowId":4})", "", "about:blank"},
      {R"({"event":"tabActivated","tabId":42,"windowId":4})", "about:blank", "about:blank"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.event);
    Receive(step.event);
    EXPECT_EQ(model.AddressOf(4), step.address4);
    EXPECT_EQ(model.AddressOf(9), step.address9);
  }
  Receive(R"({"event":"windowRemoved","windowId":4})");
  // The repeated removal must be silent: changes_ holds a single -4. The full report of window 4
  // among the steps added no second 4 either, since that window had already joined.
  Receive(R"({"event":"windowRemoved","windowId":4})");
  EXPECT_EQ(model.Windows(), (std::vector<int>{9}));
  EXPECT_EQ(changes_, (std::vector<int>{4, 9, -4}));
  EXPECT_FALSE(model.ActiveTabOf(4));
}

TEST_F(SessionTest, ANewWindowJoinsOnceTheBrowserHasOpenedIt) {
  std::vector<std::string> outcomes;
  const auto record = [&](bool opened, const std::string& reason) {
    outcomes.push_back(opened ? "opened" : reason);
  };
  session_.OpenWindow("about:blank", record);
  session_.OpenWindow("about:blank", record);
  session_.OpenWindow("about:blank", record);
  // The three commands got ids 1, 2 and 3. The first is answered with a window, the second with an
  // error, and the third is left to run out of time.
  Receive(R"({"reply":1,"result":{"id":7,"tabs":[{"id":70,"url":"","active":true}]}})");
  Receive(R"({"reply":2,"error":"the browser is shutting down"})");
  // A launcher waits longer than Kafran's calls.
  loop_.Advance(CommandChannel::kAnswerMilliseconds);
  EXPECT_EQ(outcomes.size(), 2U);
  loop_.Advance(HostSession::kOpenWindowMilliseconds);
  EXPECT_EQ(outcomes, (std::vector<std::string>{"opened", "the browser is shutting down",
                                                "nie odpowiedział w czasie"}));
  EXPECT_EQ(session_.Model().Windows(), (std::vector<int>{7}));
  // The tab came with an empty url and no pendingUrl, and that too reads as the blank page.
  EXPECT_EQ(session_.Model().AddressOf(7), "about:blank");
}

// The browsers report a new window before its first tab. On the bus, such a window would
// read "" and Kafran would pass it over as not blank: it joins with its tab.
TEST_F(SessionTest, ANewWindowJoinsWithItsFirstTab) {
  const char* const created = R"({"event":"windowCreated","window":{"id":7,"focused":false}})";
  const char* const tab =
      R"({"event":"tabCreated","tab":{"id":70,"windowId":7,"url":"","pendingUrl":"about:blank","active":true}})";
  // One sequence of events by which window 7 may come up. Both vectors must have the same length,
  // as one index walks them.
  struct Order {
    const char* what;
    std::vector<const char*> events;
    // Whether the window has joined after each event.
    std::vector<bool> joined;
  };
  const Order orders[] = {
      {"the window, then the answer to the command that opened it",
       {created, R"({"reply":1,"result":{"id":7,"tabs":[{"id":70,"url":"","active":true}]}})"},
       {false, true}},
      {"the window, then its tab", {created, tab}, {false, true}},
      {"the tab, then its window", {tab, created}, {false, true}},
      {"the window, then a tab dragged into it",
       {created, R"({"event":"tabCreated","tab":{"id":70,"windowId":3,"url":"about:blank"}})",
        R"({"event":"tabAttached","tabId":70,"windowId":7})",
        R"({"event":"tabActivated","tabId":70,"windowId":7})"},
       {false, false, false, true}},
  };
  // Sent once, so that the reply with id 1 in the first sequence has a waiting command to meet.
  session_.OpenWindow("about:blank", [](bool, const std::string&) {});
  for (const Order& order : orders) {
    SCOPED_TRACE(order.what);
    for (std::size_t i = 0; i < order.events.size(); ++i) {
      Receive(order.events[i]);
      EXPECT_EQ(session_.Model().Has(7), order.joined[i]) << order.events[i];
    }
    EXPECT_EQ(addressOnJoining_[7], "about:blank");
    // Running out the wait started by windowCreated must not add the window a second time. In the
    // last sequence, window 3 must not join merely because a tab named it.
    loop_.Advance(BrowserModel::kTabWaitMilliseconds);
    EXPECT_EQ(changes_, (std::vector<int>{7}));
    // Closing the window takes its tab along. Otherwise the bare windowCreated of the next
    // sequence would find tab 70 and join at once, where false is expected. The -7 this records is
    // cleared below.
    Receive(R"({"event":"windowRemoved","windowId":7})");
    changes_.clear();
    addressOnJoining_.clear();
  }

  // A window whose tab never comes joins after a while all the same; one that closes
  // before never joins.
  Receive(created);
  Receive(R"({"event":"windowCreated","window":{"id":8}})");
  Receive(R"({"event":"windowRemoved","windowId":8})");
  // One millisecond short of the wait nothing has joined, and the next millisecond brings in 7.
  // Window 8 leaves no trace, not even a -8, because it had never joined.
  loop_.Advance(BrowserModel::kTabWaitMilliseconds - 1);
  EXPECT_TRUE(changes_.empty());
  loop_.Advance(1);
  EXPECT_EQ(changes_, (std::vector<int>{7}));
}

TEST_F(SessionTest, TheFocusTimeIsNowWhileTheBrowserHasItAndStaysWhenItGoes) {
  EXPECT_EQ(session_.Model().LastFocused(), 0U);
  Receive(R"({"event":"focusChanged","windowId":3})");
  loop_.Advance(50);
  // Focus came at 1000 and the clock now reads 1050. The model must answer 1050, the present, not
  // the time of the event.
  EXPECT_EQ(session_.Model().LastFocused(), loop_.Now());
  Receive(R"({"event":"focusChanged","windowId":-1})");
  const std::uint64_t blurred = loop_.Now();
  loop_.Advance(50);
  // The blur came at 1050, and at 1100 the answer is still 1050.
  EXPECT_EQ(session_.Model().LastFocused(), blurred);
}

TEST(FrameReader, MessagesSplitAnywhereOversizedOrUnreadableLeaveTheNextIntact) {
  std::string error;
  const std::string message = *FrameReader::Frame(Json{{"event", "x"}}, &error);
  // Valid JSON in a valid frame, but an array: it must not reach the callback.
  const std::string notObject = *FrameReader::Frame(Json::Array{1}, &error);
  std::string oversized(4, '\0');
  const auto length = static_cast<std::uint32_t>(FrameReader::kLongestIncomingBytes + 1);
  for (std::size_t i = 0; i < 4; ++i) {
    // The length goes in lowest byte first: 0x01020304 would be stored as 04 03 02 01.
    oversized[i] = static_cast<char>((length >> (8 * i)) & 0xFFU);
  }
  // The body really is as long as announced, so the reader has to skip exactly that many bytes to
  // find the next header.
  oversized.append(length, '{');
  // The explicit size keeps the zero bytes, at which a plain C string would end. The header
  // announces 3 bytes, and {x} is not JSON.
  const std::string garbage("\x03\0\0\0{x}", 7);
  const std::string stream = message + notObject + oversized + garbage + message;
  // Small pieces cut through frames, while large ones can carry several frames in one Take. The
  // result must be the same for each size.
  for (const std::size_t piece : {std::size_t{7}, std::size_t{4093}, std::size_t{65536}}) {
    SCOPED_TRACE(piece);
    int received = 0;
    FrameReader reader([&](const Json& got) {
      EXPECT_EQ(got["event"].StringOr(), "x");
      ++received;
    });
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      reader.Take(std::string_view(stream).substr(at, piece));
    }
    // Just the first and last frames count, so the three between them were dropped without losing
    // the place in the stream.
    EXPECT_EQ(received, 2);
  }
  // The browser ends a host that sends more than it takes.
  EXPECT_FALSE(FrameReader::Frame(
      Json(std::string(static_cast<std::size_t>(FrameReader::kLongestOutgoingBytes), 'g')),
      &error));
  // The string alone fills the limit, and its two quotes push the JSON text over it. Frame then
  // returns nothing and puts the reason in error.
  EXPECT_NE(error.find("przeglądarka przyjmuje najwyżej"), std::string::npos);
}

}  // namespace
