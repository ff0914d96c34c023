// The window core in-process, with no bus: the calls arrive as the bus hands them over,
// the test plays the browser behind it and reads the replies the window would send.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QVariantMap>
#include <functional>
#include <vector>

#include "BrowserWindowCalls.h"
#include "BrowserWindowObject.h"
#include "BrowserWindowValues.h"
#include "BusProtocol.h"

namespace {

// Plays the browser. Fetch and Write only store the callback they are given, so a test chooses
// when the browser answers and with what, and can look at the window while the answer is still
// outstanding.
class ScriptedWindow : public BrowserWindowObject {
 public:
  // The 7 comes back through the handle, as BrowserWindowHandle(7), and the name Chromium opens
  // the error texts the tests compare.
  ScriptedWindow() : BrowserWindowObject(QStringLiteral("Chromium"), 7, QStringLiteral("unused")) {}

  // Every call here waits for its answer, as Kafran's do.
  void Take(const QDBusMessage& message) { TakeCall(message, true); }
  // A message sent with no reply wanted, as PostMessageA sends the close message.
  void Post(const QDBusMessage& message) { TakeCall(message, false); }

  // Entries stay after their callback has run, so the sizes count every request of the window's
  // life: the second fetch is at index 1.
  std::vector<std::pair<Wanted, FetchDone>> fetches;
  std::vector<std::pair<FrameRectangle, Done>> writes;
  QStringList navigated;
  int closed = 0;
  QList<QDBusMessage> replies;

 protected:
  void Fetch(Wanted wanted, FetchDone done) override {
    fetches.emplace_back(wanted, std::move(done));
  }
  void Write(const FrameRectangle& frame, Done done) override {
    writes.emplace_back(frame, std::move(done));
  }
  void Navigate(const QString& address, Done done) override {
    navigated.append(address);
    // Answers at once, nullopt meaning no failure, so navigation never leaves a call outstanding.
    done(std::nullopt);
  }
  void Close() override { ++closed; }
  void Deliver(const QDBusMessage& reply) override { replies.append(reply); }
};

// The message is built as a client would build it but handed straight to TakeCall, so the service
// name reaches no bus.
QDBusMessage Call(const QString& interface, const QString& member, const QVariantList& arguments) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("pl.kafran.Test"), QLatin1String(kBrowserObjectPath), interface, member);
  call.setArguments(arguments);
  return call;
}

QDBusMessage Get(const QString& property) {
  return Call(kPropertiesInterface, QStringLiteral("Get"),
              {QLatin1String(kBrowserInterface), property});
}

QDBusMessage Set(const QString& property, const QVariant& value) {
  // The Properties interface declares the value of Set as a variant. Without the QDBusVariant
  // around it the argument would arrive as a bare int or string, which is not how a bus delivers
  // it.
  return Call(
      kPropertiesInterface, QStringLiteral("Set"),
      {QLatin1String(kBrowserInterface), property, QVariant::fromValue(QDBusVariant(value))});
}

QDBusMessage Post(uint message, qulonglong wParam) {
  // The casts fix the argument types at unsigned 32, unsigned 64 and signed 64 bits, since the
  // types are part of a D-Bus call's signature.
  return Call(QLatin1String(kWindowInterface), QLatin1String(kWindowPostMessageMethod),
              {message, wParam, qlonglong{0}});
}

// Get answers with a variant inside the argument list. A reply with no arguments yields an invalid
// QVariant, so a comparison fails instead of the test crashing.
QVariant Value(const QDBusMessage& reply) {
  return reply.arguments().value(0).value<QDBusVariant>().variant();
}

class WindowObjectTest : public ::testing::Test {
 protected:
  // The one reply the last call got.
  QDBusMessage Reply() {
    // EXPECT and not ASSERT, because ASSERT returns from the function without a value and this one
    // returns a message. Taking the reply out lets the next call be counted from none again.
    EXPECT_EQ(window_.replies.size(), 1);
    return window_.replies.isEmpty() ? QDBusMessage() : window_.replies.takeFirst();
  }

  // GoogleTest builds the fixture anew for each test, so no frame, reply or waiting refusal passes
  // from one test to another.
  ScriptedWindow window_;
};

// Which call does what, for the calls the browser need not be asked about.
TEST_F(WindowObjectTest, EachCallIsRoutedOrRefusedAsTheProtocolSays) {
  struct Case {
    const char* name;
    QDBusMessage call;
    // Empty for a reply.
    QString error;
    // Has two uses: with no error it is the value read, with an error it is the expected message
    // text. Left invalid, it is not checked.
    QVariant value;
    int closes;
  };
  const QString chromiumBars =
      QStringLiteral("Chromium nie pozwala ukryć ani pokazać pasków jednego okna.");
  // Two cases sit on an edge. 1 << 31 is 2147483648, one more than a signed 32-bit number holds.
  // 0xF063 without its four low bits is 0xF060, so it closes; 0xF060 under message 0x0010 does
  // not, so the message and its wParam must both match.
  const Case cases[] = {
      {"the handle", Get(QStringLiteral("HWND")), {}, BrowserWindowHandle(7), 0},
      {"a bar as the browser shows it", Get(QStringLiteral("ToolBar")), {}, 1, 0},
      {"asking for a bar as it is", Set(QStringLiteral("StatusBar"), false), {}, {}, 0},
      {"hiding a bar", Set(QStringLiteral("AddressBar"), false), kNotSupported, chromiumBars, 0},
      {"writing the address",
       Set(QStringLiteral("LocationURL"), QStringLiteral("x")),
       kReadOnly,
       {},
       0},
      {"an edge that is not a number",
       Set(QStringLiteral("Left"), QStringLiteral("x")),
       kInvalidArgs,
       {},
       0},
      {"an edge past 32 bits", Set(QStringLiteral("Top"), qlonglong{1} << 31), kInvalidArgs, {}, 0},
      {"a property of no browser", Get(QStringLiteral("Visible")), kUnknownProperty, {}, 0},
      {"another interface",
       Call(kPropertiesInterface, QStringLiteral("Get"),
            {QStringLiteral("x.y"), QStringLiteral("HWND")}),
       kUnknownInterface,
       {},
       0},
      {"an address no window may show",
       Call(QLatin1String(kBrowserInterface), QStringLiteral("Navigate2"),
            {QStringLiteral("file:///etc/hostname")}),
       kAddressRefused,
       {},
       0},
      {"the close message, its four low bits the system's", Post(0x0112, 0xF063), {}, {}, 1},
      {"minimising, which a window ignores", Post(0x0112, 0xF020), {}, {}, 0},
      {"another message", Post(0x0010, 0xF060), {}, {}, 0},
  };
  for (const Case& routed : cases) {
    SCOPED_TRACE(routed.name);
    // A new window for each case, so the count of closes and the lists start empty.
    ScriptedWindow window;
    window.Take(routed.call);
    ASSERT_EQ(window.replies.size(), 1);
    const QDBusMessage reply = window.replies.at(0);
    // A successful reply has an empty error name, so this one comparison covers both outcomes.
    EXPECT_EQ(reply.errorName(), routed.error) << reply.errorMessage().toStdString();
    if (routed.error.isEmpty() && routed.value.isValid()) {
      EXPECT_EQ(Value(reply), routed.value);
    } else if (!routed.error.isEmpty() && routed.value.isValid()) {
      EXPECT_EQ(reply.errorMessage(), routed.value.toString());
    }
    EXPECT_EQ(window.closed, routed.closes);
    // The window answers all of these by itself. A refused address must be stopped before
    // Navigate, and a refused edge before the frame is fetched.
    EXPECT_TRUE(window.fetches.empty() && window.writes.empty() && window.navigated.isEmpty());
  }
}

TEST_F(WindowObjectTest, ReadsOfTheFrameShareOneAnswerAndGetAllAsksOnlyForTheAddressThen) {
  window_.Take(Get(QStringLiteral("Left")));
  window_.Take(Get(QStringLiteral("Height")));
  // The second read came while the first was unanswered and joined it instead of asking again.
  ASSERT_EQ(window_.fetches.size(), 1U);
  EXPECT_TRUE(window_.fetches[0].first.frame);
  EXPECT_FALSE(window_.fetches[0].first.address);
  // The rectangle is left, top, width, height: Left gets -30 and Height 490 from the same answer.
  window_.fetches[0].second(std::nullopt, {{-30, 25, 650, 490}, {}});
  ASSERT_EQ(window_.replies.size(), 2);
  EXPECT_EQ(Value(window_.replies.at(0)), -30);
  EXPECT_EQ(Value(window_.replies.at(1)), 490);
  // Reply() below expects exactly one reply, so the two already checked have to go.
  window_.replies.clear();

  window_.Take(
      Call(kPropertiesInterface, QStringLiteral("GetAll"), {QLatin1String(kBrowserInterface)}));
  ASSERT_EQ(window_.fetches.size(), 2U);
  // The frame from the first answer still counts, so only the address is missing. The empty
  // rectangle in the next answer must not replace it: Width stays 650.
  EXPECT_FALSE(window_.fetches[1].first.frame);
  window_.fetches[1].second(std::nullopt, {{}, QStringLiteral("https://a.example/")});
  const QVariantMap all = Reply().arguments().value(0).toMap();
  EXPECT_EQ(all.value(QStringLiteral("Width")), 650);
  EXPECT_EQ(all.value(QStringLiteral("LocationURL")), QStringLiteral("https://a.example/"));
  EXPECT_EQ(all.value(QStringLiteral("HWND")), BrowserWindowHandle(7));
  EXPECT_EQ(all.value(QStringLiteral("MenuBar")), false);
}

// One vocabulary for every browser's failures, with the browser named.
TEST_F(WindowObjectTest, TheBrowsersFailuresAnswerInTheProtocolsErrorsInPolish) {
  using Failure = BrowserWindowObject::Failure;
  using Kind = Failure::Kind;
  struct Case {
    const char* name;
    Failure failure;
    QString error;
    QString text;
  };
  // The long refusal shows where the text is cut: 35 characters of Polish opening and 165 of the
  // refusal make 200, and the ellipsis follows. The desktop's own error passes with its name and
  // text unchanged, with no browser named.
  const Case cases[] = {
      {"gone",
       {Kind::Gone, {}},
       QLatin1String(kBrowserErrorGone),
       QString::fromUtf8(kBrowserGoneText)},
      {"silent",
       {Kind::NoAnswer, {}},
       QLatin1String(kBrowserErrorNoAnswer),
       QStringLiteral("Chromium nie odpowiedział w czasie.")},
      {"refused, in English Kafran knows",
       {Kind::Refused,
        QStringLiteral(
            "Invalid value for bounds. Bounds must be at least 50% within visible screen space.")},
       QLatin1String(kBrowserErrorRefused),
       QStringLiteral("Chromium nie podał położenia okna: Chromium ustawia okno tylko tak, by co "
                      "najmniej połowa jego powierzchni była na ekranie.")},
      {"refused at length",
       {Kind::Refused, QString(500, QLatin1Char('x'))},
       QLatin1String(kBrowserErrorRefused),
       QStringLiteral("Chromium nie podał położenia okna: ") + QString(165, QLatin1Char('x')) +
           QStringLiteral("…")},
      {"the desktop's own",
       {Kind::Named, QStringLiteral("Pulpit nie pozwala."), QStringLiteral("a.b.NoPlacement")},
       QStringLiteral("a.b.NoPlacement"),
       QStringLiteral("Pulpit nie pozwala.")},
  };
  for (const Case& failed : cases) {
    SCOPED_TRACE(failed.name);
    ScriptedWindow window;
    // Reading an edge is what fails here, hence the opening about giving the position; a failed
    // write opens differently.
    window.Take(Get(QStringLiteral("Top")));
    ASSERT_EQ(window.fetches.size(), 1U);
    window.fetches[0].second(failed.failure, {});
    ASSERT_EQ(window.replies.size(), 1);
    EXPECT_EQ(window.replies.at(0).errorName(), failed.error);
    EXPECT_EQ(window.replies.at(0).errorMessage(), failed.text);
  }
}

// The four edges reach the browser as one rectangle; a read after them comes after them,
// and the frame read before them is not served again.
TEST_F(WindowObjectTest, TheFourEdgesAreOneWriteAndAReadAfterThemAsksAgain) {
  window_.Take(Set(QStringLiteral("Left"), -50));
  // One edge is not a rectangle, so the window first asks where the frame stands to fill in the
  // other three.
  ASSERT_EQ(window_.fetches.size(), 1U);
  window_.fetches[0].second(std::nullopt, {{10, 20, 640, 480}, {}});
  for (const auto& [edge, value] : {std::pair{"Top", 30}, std::pair{"Width", 1000}}) {
    window_.Take(Set(QLatin1String(edge), value));
  }
  // Left was answered when the frame arrived, Top and Width at once; none of them waited for the
  // browser to move the window.
  EXPECT_EQ(window_.replies.size(), 3);
  EXPECT_TRUE(window_.writes.empty());
  // Height is the fourth edge, so the rectangle goes without waiting for the timer, and its reply
  // is held until the browser has answered.
  window_.Take(Set(QStringLiteral("Height"), 500));
  ASSERT_EQ(window_.writes.size(), 1U);
  EXPECT_EQ(window_.writes[0].first, (FrameRectangle{-50, 30, 1000, 500}));
  window_.Take(Get(QStringLiteral("Left")));
  EXPECT_EQ(window_.replies.size(), 3) << "a read answered before the write";
  // Releases two things in order: the reply to Height, fourth in the list, then the read of Left,
  // which now fetches the frame afresh.
  window_.writes[0].second(std::nullopt);
  ASSERT_EQ(window_.fetches.size(), 2U) << "the frame read before the write served again";
  window_.fetches[1].second(std::nullopt, {{-50, 30, 1000, 500}, {}});
  ASSERT_EQ(window_.replies.size(), 5);
  EXPECT_EQ(window_.replies.at(3).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(Value(window_.replies.at(4)), -50);
}

// The close message has no answer to carry a refusal: it closes the window, and the next
// call with an answer says what the browser refused.
TEST_F(WindowObjectTest, TheCloseMessageClosesAndLeavesARefusalToTheNextCall) {
  window_.Take(Set(QStringLiteral("Left"), 9000));
  ASSERT_EQ(window_.fetches.size(), 1U);
  window_.fetches[0].second(std::nullopt, {{10, 20, 640, 480}, {}});
  // Answered before the browser has seen the value, so a refusal of 9000 can no longer travel in
  // this reply.
  ASSERT_EQ(window_.replies.size(), 1);
  window_.replies.clear();
  // One edge alone goes once its gathering time has passed.
  QElapsedTimer waited;
  waited.start();
  // The timer fires only while events are processed. The loop ends as soon as the write appears;
  // the 30 seconds merely keep a failing test from hanging.
  while (window_.writes.empty() && waited.elapsed() < 30000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  ASSERT_EQ(window_.writes.size(), 1U);
  window_.writes[0].second(BrowserWindowObject::Failure{BrowserWindowObject::Failure::Kind::Refused,
                                                        QStringLiteral("too far")});
  // The refusal belongs to no open call, so it is kept and nothing is sent.
  EXPECT_TRUE(window_.replies.isEmpty());

  window_.Post(Post(0x0112, 0xF060));
  EXPECT_EQ(window_.closed, 1);
  // A message posted without a wanted reply neither gets the refusal nor uses it up.
  EXPECT_TRUE(window_.replies.isEmpty());
  // The handle is normally answered without the browser, yet this call carries the refusal: what
  // matters is that it has an answer, not what it asks.
  window_.Take(Get(QStringLiteral("HWND")));
  const QDBusMessage refused = Reply();
  EXPECT_EQ(refused.errorName(), QLatin1String(kBrowserErrorRefused));
  // A refusal with no translation is quoted as it came, behind the opening for a failed write.
  EXPECT_EQ(refused.errorMessage(), QStringLiteral("Chromium nie ustawił okna: too far"));
}

}  // namespace

int main(int argc, char** argv) {
  // The gathering time of the edges is a timer of the window's thread.
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
