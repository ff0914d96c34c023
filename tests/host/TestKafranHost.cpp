// kafran-host against a scripted extension on its standard input and output, on a private
// session bus: what the browser reports becomes browser windows on the bus, and what
// Kafran asks of them becomes commands to the extension.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BusProtocol.h"
#include "BusTestSupport.h"
#include "CapturedError.h"
#include "CoShellWindows.h"
#include "FrameWriting.h"
#include "HostCases.h"
#include "IWebBrowser2.h"
#include "Messages.h"
#include "NativePort.h"
#include "ScriptedExtension.h"

namespace {

// The variable exists for its initialiser: registration happens while statics are built, before
// the tests run, and gtest takes ownership of the environment, so nothing here deletes it.
[[maybe_unused]] auto* const environment =
    ::testing::AddGlobalTestEnvironment(new BusTestEnvironment("host_tests"));

const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// The call is sent without waiting for its reply. Many calls get their reply only after the
// extension has answered a command, and the extension is played by this same thread, so a blocking
// call would wait for an answer the test could no longer give.
QDBusPendingCall Call(const QString& service, const QString& interface, const QString& member,
                      const QVariantList& arguments = {}) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(service, QLatin1String(kBrowserObjectPath), interface, member);
  call.setArguments(arguments);
  return QDBusConnection::sessionBus().asyncCall(call);
}

QDBusPendingCall Get(const QString& window, const QString& property) {
  return Call(window, kProperties, QStringLiteral("Get"),
              {QLatin1String(kBrowserInterface), property});
}

// Properties.Set takes its value as a D-Bus variant, hence the QDBusVariant inside the QVariant.
// The bare value would be sent as its own type, a plain integer for instance, and the signature
// would no longer match.
QDBusPendingCall Set(const QString& window, const QString& property, const QVariant& value) {
  return Call(
      window, kProperties, QStringLiteral("Set"),
      {QLatin1String(kBrowserInterface), property, QVariant::fromValue(QDBusVariant(value))});
}

QDBusPendingCall GetAll(const QString& window) {
  return Call(window, kProperties, QStringLiteral("GetAll"), {QLatin1String(kBrowserInterface)});
}

// The reply waits for the browser's answer to the "navigate" command, unless the host refuses the
// address itself. A test that waits for it first has to answer through the extension.
QDBusPendingCall Navigate(const QString& window, const QString& address) {
  return Call(window, QLatin1String(kBrowserInterface), QStringLiteral("Navigate2"), {address});
}

// This blocks the test's thread, so any command the reply depends on must have been taken and
// answered before. Copies of a QDBusPendingCall share one call, so passing it by value still
// finishes the caller's.
QDBusMessage Finished(QDBusPendingCall call) {
  call.waitForFinished();
  return call.reply();
}

// A property read that the host answers from what it holds, without the extension.
QVariant Read(const QString& window, const QString& property) {
  // Fit for LocationURL, which needs no command. For a property such as Left, which the host asks
  // the browser for, nobody would answer during the wait and the read would end in the host's
  // timeout error.
  const QDBusMessage reply = Finished(Get(window, property));
  EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  // value(0) gives an invalid variant when there is no argument, so a failed read returns an
  // invalid QVariant after the failed expectation and the comparison in the caller fails too,
  // without a crash.
  return reply.arguments().value(0).value<QDBusVariant>().variant();
}

// Asks the bus at the moment of the call. The host handles events in its own time, so tests poll
// this through WaitUntil after an event that should add or remove a name.
bool OnBus(const QString& name) {
  return QDBusConnection::sessionBus().interface()->isServiceRegistered(name);
}

QString Command(const QJsonObject& command) {
  return command.value(QStringLiteral("command")).toString();
}

// The fields are copied and the event's name is added to the copy. insert replaces a key that is
// already there, so a field called "event" would be lost.
QJsonObject Event(const char* event, const QJsonObject& fields) {
  QJsonObject message = fields;
  message.insert(QStringLiteral("event"), QLatin1String(event));
  return message;
}

class HostTest : public ::testing::Test {
 protected:
  // Two windows with a tab each, the second at a frame of its own; listed by the
  // extension in an order of its own.
  void ListTwoWindows() {
    // The host numbers windows by ascending browser id, not by place in the listing. Window 4 is
    // therefore number 1 and window 9 is number 2, though 9 is listed first. The tests below rely
    // on this: WindowName(1) goes with windowId 4 and its active tab 40, WindowName(2) with
    // windowId 9 and its tab 90.
    extension_.SendWindows(
        {WindowReport(9, 500, 40, 700, 600,
                      {TabReport(90, 9, QStringLiteral("https://b.example/"), true)}),
         WindowReport(4, 10, 20, 640, 480,
                      {TabReport(40, 4, QStringLiteral("https://a.example/"), true),
                       TabReport(41, 4, QStringLiteral("https://c.example/"), false)})});
    // Number 2 is the last to join, so its name on the bus means that number 1 is there as well.
    ASSERT_TRUE(WaitUntil([&] { return OnBus(extension_.WindowName(2)); }));
  }

  // A barrier for a check that something did not happen: the host takes the browser's
  // messages in order, so once an event sent later shows, every earlier one has been taken.
  // The later one changes the address of the second window's tab (90).
  void PassMarker() {
    const QString marker = QStringLiteral("https://marker.example/%1").arg(++markers_);
    extension_.Send(Event("tabUpdated", {{QStringLiteral("tab"), TabReport(90, 9, marker, true)}}));
    ASSERT_TRUE(WaitUntil(
        [&] { return Read(extension_.WindowName(2), QStringLiteral("LocationURL")) == marker; }));
  }

  ScriptedExtension extension_;
  int markers_ = 0;
};

TEST_F(HostTest, WindowsJoinInTheOrderTheBrowserCreatedThemAndShowTheActiveTab) {
  ListTwoWindows();
  extension_.Send(
      Event("windowCreated", {{QStringLiteral("window"), WindowReport(12, 0, 0, 800, 600)}}));
  extension_.Send(
      Event("tabCreated",
            {{QStringLiteral("tab"),
              TabReport(120, 12, QStringLiteral("chrome://new-tab-page-third-party/"), true)}}));
  ASSERT_TRUE(WaitUntil([&] { return OnBus(extension_.WindowName(3)); }));

  // Kafran's own collection, as its refresh walks it, finds them in that order. Its
  // reads of the address go through one GetAll, which asks the browser, and the test
  // cannot answer while it waits in Kafran's call: the address is read on its own.
  const InterfacePtr<IShellWindows> windows = CoShellWindows::Create();
  ASSERT_EQ(windows->Count(), 3);
  const QString expected[] = {QStringLiteral("https://a.example/"),
                              QStringLiteral("https://b.example/"), QStringLiteral("about:blank")};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto window = Window(*windows, i);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(HandleValue(window->HWND()), static_cast<std::uintptr_t>(extension_.Handle(i + 1)));
    EXPECT_EQ(Read(extension_.WindowName(i + 1), QStringLiteral("LocationURL")), expected[i]);
  }

  extension_.Send(
      Event("tabActivated", {{QStringLiteral("tabId"), 41}, {QStringLiteral("windowId"), 4}}));
  EXPECT_TRUE(WaitUntil([&] {
    return Read(extension_.WindowName(1), QStringLiteral("LocationURL")) ==
           QStringLiteral("https://c.example/");
  }));
  // A page the tab goes to in the background changes nothing on screen.
  extension_.Send(Event(
      "tabUpdated",
      {{QStringLiteral("tab"), TabReport(40, 4, QStringLiteral("https://d.example/"), false)}}));
  PassMarker();
  EXPECT_EQ(Read(extension_.WindowName(1), QStringLiteral("LocationURL")),
            QStringLiteral("https://c.example/"));

  extension_.Send(Event("windowRemoved", {{QStringLiteral("windowId"), 9}}));
  EXPECT_TRUE(WaitUntil([&] { return !OnBus(extension_.WindowName(2)); }));
  EXPECT_TRUE(OnBus(extension_.WindowName(1)));
}

// None of the four events carries an address. Tab 40 has to keep the one from the listing while it
// belongs to no window, between its detaching and its attaching, so that window 9 can show it once
// the tab is activated there.
TEST_F(HostTest, ADraggedTabShowsInTheWindowItWasDroppedIn) {
  ListTwoWindows();
  extension_.Send(
      Event("tabDetached", {{QStringLiteral("tabId"), 40}, {QStringLiteral("windowId"), 4}}));
  extension_.Send(
      Event("tabActivated", {{QStringLiteral("tabId"), 41}, {QStringLiteral("windowId"), 4}}));
  extension_.Send(
      Event("tabAttached", {{QStringLiteral("tabId"), 40}, {QStringLiteral("windowId"), 9}}));
  extension_.Send(
      Event("tabActivated", {{QStringLiteral("tabId"), 40}, {QStringLiteral("windowId"), 9}}));
  EXPECT_TRUE(WaitUntil([&] {
    return Read(extension_.WindowName(2), QStringLiteral("LocationURL")) ==
           QStringLiteral("https://a.example/");
  }));
  // No wait is needed here. The events travel through one pipe in order, and the activation of 41
  // in window 4 was sent before the one that the wait above has just seen take effect.
  EXPECT_EQ(Read(extension_.WindowName(1), QStringLiteral("LocationURL")),
            QStringLiteral("https://c.example/"));
}

TEST_F(HostTest, GetAllAnswersEveryPropertyFromOneAnswerOfTheBrowser) {
  ListTwoWindows();
  // The call stays open while the test plays the browser: the host sends one getWindow, and its
  // answer provides both the frame and the address for the single D-Bus reply.
  QDBusPendingCall all = GetAll(extension_.WindowName(1));
  const QJsonObject command = extension_.NextCommand();
  EXPECT_EQ(Command(command), QStringLiteral("getWindow"));
  EXPECT_EQ(command.value(QStringLiteral("windowId")).toInt(), 4);
  // The answer is newer than the events: the address comes from it too.
  extension_.Answer(command,
                    WindowReport(4, -30, 25, 650, 490,
                                 {TabReport(40, 4, QStringLiteral("https://e.example/"), true)}));
  const QDBusMessage reply = Finished(all);
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  const QVariantMap properties = qdbus_cast<QVariantMap>(reply.arguments().at(0));
  EXPECT_EQ(properties.value(QStringLiteral("LocationURL")), QStringLiteral("https://e.example/"));
  // Every number differs from the listing, which had 10, 20, 640 and 480, so values kept from the
  // listing would fail here. The negative left edge must come through with its sign.
  EXPECT_EQ(properties.value(QStringLiteral("Left")), -30);
  EXPECT_EQ(properties.value(QStringLiteral("Top")), 25);
  EXPECT_EQ(properties.value(QStringLiteral("Width")), 650);
  EXPECT_EQ(properties.value(QStringLiteral("Height")), 490);
  EXPECT_EQ(properties.value(QStringLiteral("HWND")), extension_.Handle(1));
  // The browser's report says nothing of bars, so the host supplies these itself. Their types
  // differ: the address bar is a boolean and the tool bar a number.
  EXPECT_EQ(properties.value(QStringLiteral("AddressBar")), true);
  EXPECT_EQ(properties.value(QStringLiteral("ToolBar")), 1);
}

TEST_F(HostTest, AWindowThatVanishesWhileAskedForLeavesTheBusAndTheOthersStay) {
  struct Case {
    const char* name;
    bool removalFirst;
  };
  for (const Case& vanishing :
       {Case{"the removal before the refusal", true}, Case{"the refusal alone", false}}) {
    SCOPED_TRACE(vanishing.name);
    ScriptedExtension extension;
    extension.SendWindows(
        {WindowReport(1, 0, 0, 600, 400,
                      {TabReport(10, 1, QStringLiteral("https://a.example/"), true)}),
         WindowReport(2, 0, 0, 600, 400,
                      {TabReport(20, 2, QStringLiteral("https://b.example/"), true)})});
    ASSERT_TRUE(WaitUntil([&] { return OnBus(extension.WindowName(2)); }));
    QDBusPendingCall first = GetAll(extension.WindowName(1));
    const QJsonObject command = extension.NextCommand();
    if (vanishing.removalFirst) {
      extension.Send(Event("windowRemoved", {{QStringLiteral("windowId"), 1}}));
    }
    extension.Refuse(command, QStringLiteral("No window with id: 1."));
    const QDBusMessage gone = Finished(first);
    EXPECT_EQ(gone.errorName(), QLatin1String(kBrowserErrorGone));
    EXPECT_TRUE(WaitUntil([&] { return !OnBus(extension.WindowName(1)); }));

    QDBusPendingCall second = GetAll(extension.WindowName(2));
    extension.Answer(extension.NextCommand(), WindowReport(2, 1, 2, 600, 400));
    EXPECT_EQ(Finished(second).type(), QDBusMessage::ReplyMessage);
  }
}

// What the person reads when the window went while Kafran asked for it: Kafran's own
// words, whoever says the window is gone. Kafran's call waits in a thread of its own, as the
// test plays the browser meanwhile.
TEST_F(HostTest, KafranSaysAWindowThatWentWhileAskedIsGone) {
  ListTwoWindows();
  const InterfacePtr<IShellWindows> windows = CoShellWindows::Create();
  ASSERT_EQ(windows->Count(), 2);
  const auto window = Window(*windows, 0);
  ASSERT_NE(window, nullptr);
  CapturedError error;
  std::thread kafran([&] { error = CaptureError([&] { window->Left(); }); });
  extension_.Refuse(extension_.NextCommand(), QStringLiteral("No window with id: 4."));
  kafran.join();
  EXPECT_EQ(error.message,
            "Nie można odczytać właściwości Left okna przeglądarki nr 1: okna już nie ma.");
}

TEST_F(HostTest, Navigate2SendsTheActiveTabAndTheBrowsersRefusalComesBackInPolish) {
  ListTwoWindows();
  const QString window = extension_.WindowName(1);
  QDBusPendingCall refused = Navigate(window, QStringLiteral("https://e.example/"));
  QJsonObject command = extension_.NextCommand();
  EXPECT_EQ(Command(command), QStringLiteral("navigate"));
  EXPECT_EQ(command.value(QStringLiteral("tabId")).toInt(), 40);
  extension_.Refuse(command, QStringLiteral("Illegal URL: ") + QString(300, QLatin1Char('x')));
  const QDBusMessage error = Finished(refused);
  EXPECT_EQ(error.errorName(), QStringLiteral("pl.kafran.InternetExplorer.Error.Browser"));
  EXPECT_TRUE(error.errorMessage().startsWith(
      QStringLiteral("Chromium nie otworzył adresu https://e.example/: Illegal URL: xxx")));
  EXPECT_LE(error.errorMessage().size(), 201);
  EXPECT_EQ(Read(window, QStringLiteral("LocationURL")), QStringLiteral("https://a.example/"));

  // What a window may not show never reaches the browser: the host refuses it in Polish,
  // as the Chromium bridge does, and the window keeps its address. An address too long
  // for one message to the browser, which would end the host, is among them.
  const QString refusals[][2] = {
      {QStringLiteral("file:///etc/passwd"), QStringLiteral("wskazuje plik na dysku (file:)")},
      {QStringLiteral("chrome://settings/"), QStringLiteral("strona samej przeglądarki")},
      {QStringLiteral("mailto:a@a.example"), QStringLiteral("innemu programowi (mailto:)")},
      {QStringLiteral("javascript:alert(1)"), QStringLiteral("to skrypt")},
      {QStringLiteral("a.example"), QStringLiteral("nie ma schematu")},
      {QStringLiteral("https://g.example/") +
           QString(NativePort::kLongestOutgoingBytes, QLatin1Char('g')),
       QStringLiteral("jest za długi")},
  };
  for (const auto& [address, why] : refusals) {
    SCOPED_TRACE(address.left(40).toStdString());
    const QDBusMessage unsent = Finished(Navigate(window, address));
    EXPECT_EQ(unsent.errorName(), QLatin1String(kBrowserErrorAddressRefused));
    EXPECT_TRUE(unsent.errorMessage().contains(why)) << unsent.errorMessage().toStdString();
    EXPECT_EQ(Read(window, QStringLiteral("LocationURL")), QStringLiteral("https://a.example/"));
  }
  QDBusMessage openCall = QDBusMessage::createMethodCall(
      extension_.HostName(), QLatin1String(kHostObjectPath), QLatin1String(kHostInterface),
      QLatin1String(kHostOpenWindowMethod));
  openCall << QStringLiteral("file:///etc/passwd");
  const QDBusMessage notOpened = QDBusConnection::sessionBus().call(openCall);
  EXPECT_EQ(notOpened.errorName(), QLatin1String(kBrowserErrorAddressRefused));

  // The next command the browser gets is the next address it may show.
  QDBusPendingCall sent = Navigate(window, QStringLiteral("https://f.example/"));
  command = extension_.NextCommand();
  extension_.Answer(command, TabReport(40, 4, QStringLiteral("about:blank"), true));
  EXPECT_EQ(Command(command), QStringLiteral("navigate"));
  EXPECT_EQ(command.value(QStringLiteral("url")).toString(), QStringLiteral("https://f.example/"));
  EXPECT_EQ(Finished(sent).type(), QDBusMessage::ReplyMessage);
  // The new page reads at once, and the blank one the tab leaves does not come back.
  EXPECT_EQ(Read(window, QStringLiteral("LocationURL")), QStringLiteral("https://f.example/"));
  extension_.Send(Event("tabUpdated", {{QStringLiteral("tab"),
                                        TabReport(40, 4, QStringLiteral("about:blank"), true)}}));
  PassMarker();
  EXPECT_EQ(Read(window, QStringLiteral("LocationURL")), QStringLiteral("https://f.example/"));
  extension_.Send(
      Event("tabUpdated", {{QStringLiteral("tab"),
                            TabReport(40, 4, QStringLiteral("https://f.example/start"), true)}}));
  EXPECT_TRUE(WaitUntil([&] {
    return Read(window, QStringLiteral("LocationURL")) == QStringLiteral("https://f.example/start");
  }));
}

QJsonObject Bounds(int left, int top, int width, int height) {
  return {{QStringLiteral("left"), left},
          {QStringLiteral("top"), top},
          {QStringLiteral("width"), width},
          {QStringLiteral("height"), height}};
}

QDBusPendingCall SetEdge(const QString& window, const char* edge, int value) {
  return Set(window, QLatin1String(edge), value);
}

// Kafran writes Left, Top, Width and Height one call each, waiting for each. The browser
// gets them as one rectangle, once: a window at (10, 20, 640x480) sent edge by edge to
// (-50, 30, 1000x500) would pass through rectangles Chromium refuses, and move four times.
TEST_F(HostTest, TheFourEdgesOfAnArrangeMoveTheWindowOnceWhateverTheOrder) {
  ListTwoWindows();
  const QString window = extension_.WindowName(1);
  const std::pair<const char*, int> arrange[] = {
      {"Left", -50}, {"Top", 30}, {"Width", 1000}, {"Height", 500}};
  // The first write starts from where the frame stands; the others wait for nothing.
  QDBusPendingCall left = SetEdge(window, "Left", -50);
  QJsonObject command = extension_.NextCommand();
  ASSERT_EQ(Command(command), QStringLiteral("getWindow"));
  extension_.Answer(command, WindowReport(4, 10, 20, 640, 480));
  EXPECT_EQ(Finished(left).type(), QDBusMessage::ReplyMessage);
  for (const auto& [edge, value] : std::span(arrange).subspan(1, 2)) {
    SCOPED_TRACE(edge);
    EXPECT_EQ(Finished(SetEdge(window, edge, value)).type(), QDBusMessage::ReplyMessage);
  }
  QDBusPendingCall height = SetEdge(window, "Height", 500);
  command = extension_.NextCommand();
  EXPECT_EQ(Command(command), QStringLiteral("setBounds"));
  EXPECT_EQ(command.value(QStringLiteral("bounds")).toObject(), Bounds(-50, 30, 1000, 500));
  extension_.Answer(command, WindowReport(4, -50, 30, 1000, 500));
  EXPECT_EQ(Finished(height).type(), QDBusMessage::ReplyMessage);

  // In another order, and sent all at once, they end where asked just as well; a read
  // comes after them in the browser.
  std::vector<QDBusPendingCall> writes;
  for (const auto& [edge, value] : {std::pair{"Height", 400}, std::pair{"Width", 600},
                                    std::pair{"Top", 0}, std::pair{"Left", 5}}) {
    writes.push_back(SetEdge(window, edge, value));
  }
  QDBusPendingCall read = Get(window, QStringLiteral("Width"));
  command = extension_.NextCommand();
  EXPECT_EQ(command.value(QStringLiteral("bounds")).toObject(), Bounds(5, 0, 600, 400));
  extension_.Answer(command, WindowReport(4, 5, 0, 600, 400));
  for (QDBusPendingCall& write : writes) {
    EXPECT_EQ(Finished(write).type(), QDBusMessage::ReplyMessage);
  }
  command = extension_.NextCommand();
  ASSERT_EQ(Command(command), QStringLiteral("getWindow"));
  extension_.Answer(command, WindowReport(4, 5, 0, 600, 400));
  EXPECT_EQ(Finished(read).arguments().value(0).value<QDBusVariant>().variant(), 600);
}

// The rectangle Kafran asked for holds for a second: afterwards a write of one edge keeps
// the others where the window stands, which the person may have changed by hand.
TEST_F(HostTest, ALaterWriteKeepsTheEdgesThePersonChangedSince) {
  ListTwoWindows();
  const QString window = extension_.WindowName(1);
  std::vector<QDBusPendingCall> writes;
  for (const auto& [edge, value] : {std::pair{"Left", 100}, std::pair{"Top", 80},
                                    std::pair{"Width", 700}, std::pair{"Height", 500}}) {
    writes.push_back(SetEdge(window, edge, value));
  }
  extension_.Answer(extension_.NextCommand(), WindowReport(4, 10, 20, 640, 480));
  extension_.Answer(extension_.NextCommand(), WindowReport(4, 100, 80, 700, 500));
  for (QDBusPendingCall& write : writes) {
    EXPECT_EQ(Finished(write).type(), QDBusMessage::ReplyMessage);
  }
  // Waiting out the second only makes the test longer on a busy machine, never wrong.
  QThread::msleep(FrameWriting<int>::kAskedLifetimeMilliseconds);
  QDBusPendingCall left = SetEdge(window, "Left", 0);
  QJsonObject command = extension_.NextCommand();
  ASSERT_EQ(Command(command), QStringLiteral("getWindow"));
  extension_.Answer(command, WindowReport(4, 300, 200, 900, 650));
  EXPECT_EQ(Finished(left).type(), QDBusMessage::ReplyMessage);
  command = extension_.NextCommand();
  EXPECT_EQ(command.value(QStringLiteral("bounds")).toObject(), Bounds(0, 200, 900, 650));
}

// A refusal is never hidden: it is the error of the write that completes the rectangle, or,
// for fewer edges, which go a moment after the last, of the next call on the window.
TEST_F(HostTest, ARefusedRectangleIsTheErrorOfTheWriteThatCompletesItOrOfTheNextCall) {
  ListTwoWindows();
  const QString window = extension_.WindowName(1);
  const QString chromiumSays = QStringLiteral(
      "Invalid value for bounds. Bounds must be at least 50% within visible screen space.");
  const QString personReads = QStringLiteral(
      "Chromium nie ustawił okna: Chromium ustawia okno tylko tak, by co "
      "najmniej połowa jego powierzchni była na ekranie.");
  QDBusPendingCall left = SetEdge(window, "Left", 5000);
  QJsonObject command = extension_.NextCommand();
  ASSERT_EQ(Command(command), QStringLiteral("getWindow"));
  extension_.Answer(command, WindowReport(4, 10, 20, 640, 480));
  EXPECT_EQ(Finished(left).type(), QDBusMessage::ReplyMessage);
  for (const auto& [edge, value] : {std::pair{"Top", 20}, std::pair{"Width", 640}}) {
    EXPECT_EQ(Finished(SetEdge(window, edge, value)).type(), QDBusMessage::ReplyMessage);
  }
  QDBusPendingCall height = SetEdge(window, "Height", 480);
  command = extension_.NextCommand();
  EXPECT_EQ(command.value(QStringLiteral("bounds")).toObject(), Bounds(5000, 20, 640, 480));
  extension_.Refuse(command, chromiumSays);
  QDBusMessage refused = Finished(height);
  EXPECT_EQ(refused.errorName(), QLatin1String(kBrowserErrorRefused));
  EXPECT_EQ(refused.errorMessage(), personReads);

  // The refused rectangle is not asked for again: the next write starts from the frame.
  // One edge alone goes a moment later, with no call waiting for it.
  QDBusPendingCall top = SetEdge(window, "Top", 9000);
  command = extension_.NextCommand();
  ASSERT_EQ(Command(command), QStringLiteral("getWindow"));
  extension_.Answer(command, WindowReport(4, 10, 20, 640, 480));
  EXPECT_EQ(Finished(top).type(), QDBusMessage::ReplyMessage);
  command = extension_.NextCommand();
  EXPECT_EQ(command.value(QStringLiteral("bounds")).toObject(), Bounds(10, 9000, 640, 480));
  extension_.Refuse(command, chromiumSays);
  // The next call carries it, even one the host answers alone, and only that one.
  refused = Finished(Get(window, QStringLiteral("HWND")));
  EXPECT_EQ(refused.errorName(), QLatin1String(kBrowserErrorRefused));
  EXPECT_EQ(refused.errorMessage(), personReads);
  EXPECT_EQ(Read(window, QStringLiteral("HWND")), extension_.Handle(1));
}

TEST_F(HostTest, TheCloseMessageClosesTheWindowAndOtherMessagesDoNothing) {
  ListTwoWindows();
  QDBusMessage minimise = QDBusMessage::createMethodCall(
      extension_.WindowName(2), QLatin1String(kWindowObjectPath), QLatin1String(kWindowInterface),
      QLatin1String(kWindowPostMessageMethod));
  // The casts settle the D-Bus signature of the message: an unsigned 32-bit number, an unsigned
  // 64-bit one and a signed 64-bit one. Plain int literals would be sent as another type.
  minimise << static_cast<uint>(WM_SYSCOMMAND) << static_cast<qulonglong>(0xF020) << qlonglong{0};
  // This call waits for its reply, so the host has dealt with the minimise message before the
  // close is posted. Had it made a command of it, NextCommand below would return that one instead
  // of closeWindow.
  QDBusConnection::sessionBus().call(minimise);
  // The four low bits belong to the system.
  ASSERT_EQ(
      PostMessageA(reinterpret_cast<::HWND>(extension_.Handle(2)), WM_SYSCOMMAND, SC_CLOSE | 3, 0),
      TRUE);
  // SC_CLOSE is 0xF060, so the message carries 0xF063. The host has to clear the four low bits
  // before it compares; an exact comparison would miss this close.
  const QJsonObject command = extension_.NextCommand();
  EXPECT_EQ(Command(command), QStringLiteral("closeWindow"));
  EXPECT_EQ(command.value(QStringLiteral("windowId")).toInt(), 9);
}

TEST_F(HostTest, ReadsAreAnsweredWhileTheBrowserLeavesTheHostsMessagesUnread) {
  ListTwoWindows();
  const QString window = extension_.WindowName(1);
  // Two commands more than the pipe to the browser holds, which the test does not read
  // while it waits for its read.
  const QString address = QStringLiteral("https://g.example/") + QString(400000, QLatin1Char('g'));
  QDBusPendingCall first = Navigate(window, address);
  QDBusPendingCall second = Navigate(window, address);
  EXPECT_EQ(Read(window, QStringLiteral("LocationURL")), QStringLiteral("https://a.example/"));
  for (QDBusPendingCall* navigate : {&first, &second}) {
    const QJsonObject command = extension_.NextCommand();
    EXPECT_EQ(command.value(QStringLiteral("url")).toString(), address);
    extension_.Refuse(command, QStringLiteral("Refused."));
    EXPECT_EQ(Finished(*navigate).errorName(),
              QStringLiteral("pl.kafran.InternetExplorer.Error.Browser"));
  }
}

// A write that asks for the state a bar already has succeeds, such as StatusBar false or ToolBar
// 1, and one that would change it gets NotSupported. The test never answers a command here, so the
// host has to decide alone.
TEST_F(HostTest, BarsTheBrowserCannotChangeGiveAnHonestError) {
  ListTwoWindows();
  struct Case {
    const char* property;
    QVariant value;
    const char* error;
  };
  const Case cases[] = {
      {"AddressBar", false, "pl.kafran.InternetExplorer.Error.NotSupported"},
      {"StatusBar", false, ""},
      {"ToolBar", 0, "pl.kafran.InternetExplorer.Error.NotSupported"},
      {"ToolBar", 1, ""},
      {"MenuBar", true, "pl.kafran.InternetExplorer.Error.NotSupported"},
  };
  for (const Case& bar : cases) {
    SCOPED_TRACE(bar.property);
    const QDBusMessage reply =
        Finished(Set(extension_.WindowName(1), QLatin1String(bar.property), bar.value));
    // A normal reply has an empty error name, so the empty string in the table stands for success.
    EXPECT_EQ(reply.errorName(), QLatin1String(bar.error));
    if (*bar.error != '\0') {
      EXPECT_EQ(reply.errorMessage(),
                QStringLiteral("Chromium nie pozwala ukryć ani pokazać pasków jednego okna."));
    }
  }
}

// QtDBus makes the host's own interface from its class, which moc reads; it must be the
// protocol's, member for member.
TEST_F(HostTest, TheHostOffersTheProtocolsInterface) {
  // No window has been listed in this test: the host's own name has to appear on the bus without
  // any.
  ASSERT_TRUE(WaitUntil([&] { return OnBus(extension_.HostName()); }));
  const QString interface = QLatin1String(kHostInterface);
  const std::vector<std::string> expected =
      InterfaceMembers(QLatin1String(kHostInterfaceXml), interface);
  // Without this check, a protocol description that yielded no members would equal an interface
  // without members, and the test would pass on two empty lists.
  ASSERT_FALSE(expected.empty());

  EXPECT_EQ(InterfaceMembers(Introspect(extension_.HostName(), QLatin1String(kHostObjectPath)),
                             interface),
            expected);
}

// The test takes the command and leaves it unanswered, so the host's own deadline has to end the
// call.
TEST_F(HostTest, ABrowserThatDoesNotAnswerGivesAnErrorBeforeKafransDeadline) {
  ListTwoWindows();
  QDBusPendingCall left = Get(extension_.WindowName(1), QStringLiteral("Left"));
  EXPECT_EQ(Command(extension_.NextCommand()), QStringLiteral("getWindow"));
  const QDBusMessage reply = Finished(left);
  EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.NoReply"));
  // The caller's D-Bus library uses the same NoReply error name when its own wait runs out. Only
  // the Polish text shows that the host answered, and so that its deadline came first.
  EXPECT_EQ(reply.errorMessage(), QStringLiteral("Chromium nie odpowiedział w czasie."));
}

TEST_F(HostTest, MessagesTheHostCannotReadAreSkippedAndTheNextOneCounts) {
  // This valid listing ends each case below. Its one window can reach the bus only if the host
  // finds the start of the message again after what came before it.
  const QByteArray listing =
      ScriptedExtension::Frame(R"({"event":"windows","windows":[{"id":3,"left":0,"top":0,)"
                               R"("width":500,"height":400,"focused":false,"tabs":[]}]})");
  struct Case {
    const char* name;
    std::vector<QByteArray> pieces;
    const char* logged;
  };
  const QByteArray tooLong(NativePort::kLongestIncomingBytes + 1, ' ');
  // The first case cuts the frame after byte 2, inside the four-byte length, and after byte 11,
  // seven bytes into the JSON. The oversized message is one byte over the limit and comes in two
  // pieces, so the host must remember between reads how much it still has to skip.
  const Case cases[] = {
      {"a message split anywhere", {listing.left(2), listing.mid(2, 9), listing.mid(11)}, ""},
      {"a message over the limit",
       {ScriptedExtension::Frame(tooLong).left(70000), ScriptedExtension::Frame(tooLong).mid(70000),
        listing},
       "over the limit"},
      {"garbage", {ScriptedExtension::Frame("{\"event\":"), listing}, "not a JSON object"},
      {"an array", {ScriptedExtension::Frame("[1,2]"), listing}, "not a JSON object"},
      {"neither event nor answer", {ScriptedExtension::Frame("{\"x\":1}"), listing}, "neither"},
  };
  for (const Case& input : cases) {
    SCOPED_TRACE(input.name);
    ScriptedExtension extension;
    for (const QByteArray& piece : input.pieces) {
      extension.SendBytes(piece);
    }
    EXPECT_TRUE(WaitUntil([&] { return OnBus(extension.WindowName(1)); }));
    // Exit code 0 shows that an unreadable message neither stops the host nor counts as a failure
    // when it ends.
    EXPECT_EQ(extension.CloseAndWait(), 0);
    // Every text contains the empty string, so the case of the split message makes no demand on
    // the log.
    EXPECT_TRUE(extension.ErrorOutput().contains(input.logged))
        << extension.ErrorOutput().toStdString();
  }
}

// The host ends when its input closes. The names are checked without waiting, so they must be gone
// by the time the process has ended.
TEST_F(HostTest, TheHostEndsWithTheBrowserAndTakesItsWindowsOffTheBus) {
  ListTwoWindows();
  EXPECT_EQ(extension_.CloseAndWait(), 0);
  EXPECT_FALSE(OnBus(extension_.WindowName(1)));
  EXPECT_FALSE(OnBus(extension_.WindowName(2)));
  EXPECT_FALSE(OnBus(extension_.HostName()));
}

// The table both hosts' tests share, over the bus: kafran-host.exe's tests drive the same
// cases through the Running Object Table.
TEST(HostCases, OverTheBus) {
  using Kind = HostCall::Kind;
  using Outcome = HostStep::Outcome;
  for (const HostCase& hostCase : HostCases()) {
    SCOPED_TRACE(hostCase.name);
    ScriptedExtension extension;
    extension.SendBytes(ScriptedExtension::Frame(kHostCaseListing));
    ASSERT_TRUE(WaitUntil([&] { return OnBus(extension.WindowName(2)); }));
    std::optional<QDBusPendingCall> pending;
    for (const HostStep& step : hostCase.steps) {
      SCOPED_TRACE(step.event + step.call.member + step.command);
      if (!step.event.empty()) {
        extension.SendBytes(ScriptedExtension::Frame(QByteArray::fromStdString(step.event)));
      }
      const QString window = extension.WindowName(static_cast<quint32>(step.call.window));
      const QString member = QString::fromStdString(step.call.member);
      // The bars other than the tool bar are booleans on the bus.
      const QVariant value = member.endsWith(QLatin1String("Bar")) && member != "ToolBar"
                                 ? QVariant(step.call.value != 0)
                                 : QVariant(step.call.value);
      switch (step.call.kind) {
        case Kind::Get:
          if (step.outcome == Outcome::Value && step.command.empty()) {
            // Read again until the events before it have reached the host.
            WaitUntil(
                [&] { return Read(window, member).toString().toStdString() == step.expected; });
          }
          pending = Get(window, member);
          break;
        case Kind::Set:
          pending = Set(window, member, value);
          break;
        case Kind::Navigate:
          pending = Navigate(window, member);
          break;
        case Kind::Close:
          pending.reset();
          ASSERT_EQ(PostMessageA(reinterpret_cast<::HWND>(
                                     extension.Handle(static_cast<quint32>(step.call.window))),
                                 WM_SYSCOMMAND, SC_CLOSE, 0),
                    TRUE);
          break;
        case Kind::None:
          break;
      }
      if (!step.command.empty()) {
        const QJsonObject command = extension.NextCommand();
        EXPECT_TRUE(CommandMatches(
            step.command, Json::Parse(QJsonDocument(command).toJson().toStdString()).value()))
            << QJsonDocument(command).toJson().toStdString();
        if (!step.result.empty()) {
          extension.Answer(
              command, QJsonDocument::fromJson(QByteArray::fromStdString("[" + step.result + "]"))
                           .array()
                           .at(0));
        } else if (!step.refusal.empty()) {
          extension.Refuse(command, QString::fromStdString(step.refusal));
        }
      }
      if (step.outcome == Outcome::Pending || !pending) {
        continue;
      }
      const QDBusMessage reply = Finished(*std::exchange(pending, std::nullopt));
      const QString expected = QString::fromStdString(step.expected);
      switch (step.outcome) {
        case Outcome::Value:
          EXPECT_EQ(reply.arguments().value(0).value<QDBusVariant>().variant().toString(), expected)
              << reply.errorMessage().toStdString();
          break;
        case Outcome::Done:
          EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
          break;
        case Outcome::Refused:
          EXPECT_EQ(reply.errorName(), QStringLiteral("pl.kafran.InternetExplorer.Error.Browser"));
          EXPECT_TRUE(reply.errorMessage().startsWith(expected))
              << reply.errorMessage().toStdString();
          break;
        case Outcome::AddressRefused:
          EXPECT_EQ(reply.errorName(), QLatin1String(kBrowserErrorAddressRefused));
          EXPECT_TRUE(reply.errorMessage().startsWith(expected))
              << reply.errorMessage().toStdString();
          break;
        case Outcome::TimedOut:
          EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.NoReply"));
          EXPECT_EQ(reply.errorMessage(), expected);
          break;
        case Outcome::NotSupported:
          EXPECT_EQ(reply.errorName(), QLatin1String(kBrowserErrorNotSupported));
          EXPECT_EQ(reply.errorMessage(), expected);
          break;
        case Outcome::Gone:
          // The window says so while it is on the bus, and the bus itself once it has left.
          EXPECT_TRUE(reply.errorName() == QLatin1String(kBrowserErrorGone) ||
                      reply.errorName() ==
                          QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"))
              << reply.errorName().toStdString();
          EXPECT_TRUE(WaitUntil([&] { return !OnBus(window); }));
          break;
        case Outcome::Pending:
          break;
      }
    }
  }
}

// Chromium starts a host with the extension's origin as its argument, Firefox with the path of the
// manifest and the add-on's id. The table has no argument at all, a foreign origin, and a foreign
// id behind Kafran's own manifest name, which must not be enough.
TEST(HostStart, OnlyTheKafranExtensionMayStartTheHost) {
  const std::vector<QStringList> strangers = {
      {},
      {QStringLiteral("chrome-extension://aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/")},
      {QStringLiteral("/home/u/.mozilla/native-messaging-hosts/pl.kafran.host.json"),
       QStringLiteral("someone@example.org")},
  };
  for (const QStringList& arguments : strangers) {
    SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
    QProcess host;
    host.start(QStringLiteral(KAFRAN_HOST), arguments);
    ASSERT_TRUE(host.waitForFinished(30000));
    // Exit code 2 is for a stranger; a missing session bus gives 1, as the next test shows.
    EXPECT_EQ(host.exitCode(), 2);
    EXPECT_TRUE(host.readAllStandardError().contains("Kafran extension"));
  }
}

TEST(HostStart, WithoutASessionBusTheHostSaysSoAndEnds) {
  QProcess host;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Only the child's environment is changed, so the connection of the test itself stays as it is.
  // The arguments are those the host accepts from Firefox, so the bus is the one thing left to
  // fail.
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                     QStringLiteral("unix:path=/nonexistent/bus"));
  host.setProcessEnvironment(environment);
  host.start(QStringLiteral(KAFRAN_HOST), ScriptedExtension::FirefoxArguments());
  ASSERT_TRUE(host.waitForFinished(30000));
  EXPECT_EQ(host.exitCode(), 1);
  EXPECT_TRUE(host.readAllStandardError().contains("no session bus"));
}

// This may block, since the host answers from what it holds and needs no command. It returns 0
// while the browser has reported no focus, and also when the call fails, because a missing or
// unreadable argument converts to 0.
qulonglong LastFocused(const ScriptedExtension& host, const QString& kind) {
  const QDBusMessage call = QDBusMessage::createMethodCall(
      host.HostName(kind), QLatin1String(kHostObjectPath), QLatin1String(kHostInterface),
      QLatin1String(kHostLastFocusedMethod));
  return QDBusConnection::sessionBus().call(call).arguments().value(0).toULongLong();
}

// The monotonic clock is the same for all processes of the machine, so this can be compared with
// the time a host reports. Nanoseconds are cut down to whole milliseconds: 12 s and 345678901 ns
// give 12345.
qulonglong Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<qulonglong>(now.tv_sec) * 1000U +
         static_cast<qulonglong>(now.tv_nsec) / 1000000U;
}

// Both hosts run at once and each keeps its own focus time. In the first case Chromium gains and
// loses the focus, then Firefox does so at a later millisecond, and the launcher's createWindow
// has to reach Firefox.
TEST(LauncherHandOff, TheBrowserWhoseWindowHadTheFocusLastOpensTheBlankWindow) {
  struct Case {
    const char* name;
    bool firefoxLast;
    bool stillFocused;
    bool refused;
  };
  const Case cases[] = {
      {"Firefox last, now Kafran has the focus", true, false, false},
      {"Chromium last, now Kafran has the focus", false, false, false},
      {"Chromium has it now", false, true, false},
      {"Firefox cannot open one", true, false, true},
  };
  for (const Case& handOff : cases) {
    SCOPED_TRACE(handOff.name);
    ScriptedExtension firefox(ScriptedExtension::FirefoxArguments());
    ScriptedExtension chromium;
    for (ScriptedExtension* host : {&firefox, &chromium}) {
      host->SendWindows({WindowReport(
          1, 0, 0, 600, 400, {TabReport(10, 1, QStringLiteral("https://a.example/"), true)})});
    }
    ASSERT_TRUE(
        WaitUntil([&] { return OnBus(firefox.WindowName(1)) && OnBus(chromium.WindowName(1)); }));
    ScriptedExtension& earlier = handOff.firefoxLast ? chromium : firefox;
    ScriptedExtension& later = handOff.firefoxLast ? firefox : chromium;
    const QString earlierKind =
        handOff.firefoxLast ? QStringLiteral("chromium") : QStringLiteral("firefox");
    // The window id -1 reports that no window of this browser has the focus. Until then the host
    // gives the current time as the last focus, so without this event the earlier browser would
    // stay level with the later one.
    earlier.Send(Event("focusChanged", {{QStringLiteral("windowId"), 1}}));
    earlier.Send(Event("focusChanged", {{QStringLiteral("windowId"), -1}}));
    ASSERT_TRUE(WaitUntil([&] { return LastFocused(earlier, earlierKind) != 0; }));
    // The clock moves on before the other browser takes the focus, so the two differ.
    const qulonglong blurred = LastFocused(earlier, earlierKind);
    // The times are whole milliseconds. Two browsers focused within the same one would tie, and
    // the launcher's choice would say nothing.
    ASSERT_TRUE(WaitUntil([&] { return Now() > blurred; }));
    later.Send(Event("focusChanged", {{QStringLiteral("windowId"), 1}}));
    if (!handOff.stillFocused) {
      later.Send(Event("focusChanged", {{QStringLiteral("windowId"), -1}}));
    }

    QProcess launcher;
    // start returns at once. The launcher needs an answer from the browser before it can end, and
    // the test has to give it while the launcher runs.
    launcher.start(QStringLiteral(KAFRAN_IEXPLORE), {QStringLiteral("about:blank")});
    // Only the later browser is asked for its command, so a launcher that chose the other one
    // fails here.
    const QJsonObject command = later.NextCommand();
    EXPECT_EQ(Command(command), QStringLiteral("createWindow"));
    EXPECT_EQ(command.value(QStringLiteral("url")).toString(), QStringLiteral("about:blank"));
    if (handOff.refused) {
      later.Refuse(command, QStringLiteral("the browser is shutting down"));
    } else {
      // Firefox reports its new window's page before it has loaded it.
      later.Answer(command, WindowReport(7, 0, 0, 600, 400, {TabReport(70, 7, QString(), true)}));
    }
    ASSERT_TRUE(launcher.waitForFinished(30000));
    if (handOff.refused) {
      // The launcher passes the browser's refusal on: its reason goes to standard error and the
      // exit code is 1.
      EXPECT_EQ(launcher.exitCode(), 1);
      EXPECT_TRUE(launcher.readAllStandardError().contains(
          "nie otworzył okna: the browser is shutting down"));
    } else {
      EXPECT_EQ(launcher.exitCode(), 0) << launcher.readAllStandardError().toStdString();
      // The window is on the bus once the launcher has ended, and reads as blank.
      EXPECT_TRUE(OnBus(later.WindowName(2)));
      // The new window is number 2, after the one listed at the start. Its tab was reported with
      // an empty address, which has to read as about:blank.
      EXPECT_EQ(Read(later.WindowName(2), QStringLiteral("LocationURL")),
                QStringLiteral("about:blank"));
    }
  }
}

}  // namespace
