// kafran-host under a Wayland session where it has no way to place windows: every read
// and write of the frame answers why, in Polish, so that Kafran saves no position the
// desktop did not give; the address still comes from the browser. A browser that runs
// under XWayland places its windows itself, exactly, and is asked as on X11, where the
// desktop lets X11 programs place their windows.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>

#include "BusProtocol.h"
#include "BusTestSupport.h"
#include "ScriptedExtension.h"

namespace {

[[maybe_unused]] auto* const environment =
    ::testing::AddGlobalTestEnvironment(new BusTestEnvironment("host_wayland_tests"));

const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kNoPlacement = QStringLiteral("pl.kafran.InternetExplorer.Error.NoPlacement");

QDBusPendingCall Call(const QString& window, const QString& member, const QVariantList& arguments) {
  QDBusMessage call = QDBusMessage::createMethodCall(window, QLatin1String(kBrowserObjectPath),
                                                     kProperties, member);
  call.setArguments(arguments);
  return QDBusConnection::sessionBus().asyncCall(call);
}

QDBusMessage Finished(QDBusPendingCall call) {
  call.waitForFinished();
  return call.reply();
}

QProcessEnvironment WaylandSession(const char* desktop) {
  QProcessEnvironment session = ScriptedExtension::X11Session();
  session.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("kafran-wl-absent"));
  session.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
  session.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QLatin1String(desktop));
  return session;
}

QJsonObject AddressTab() {
  return TabReport(50, 5, QStringLiteral("https://a.example/"), true);
}

// Starts a host in the session with one window listed at a position the browser made up,
// as a native Wayland browser does.
std::unique_ptr<ScriptedExtension> HostWithOneWindow(const QProcessEnvironment& session) {
  auto extension =
      std::make_unique<ScriptedExtension>(ScriptedExtension::FirefoxArguments(), session);
  extension->SendWindows({WindowReport(5, 0, 0, 692, 532, {AddressTab()})});
  EXPECT_TRUE(WaitUntil([&] {
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(extension->WindowName(1));
  }));
  return extension;
}

// Sends the call, answers the host's one question to the browser and gives the reply.
QDBusMessage AskWithBrowserAnswering(ScriptedExtension& extension, const QString& member,
                                     const QVariantList& arguments) {
  QDBusPendingCall call = Call(extension.WindowName(1), member, arguments);
  const QJsonObject command = extension.NextCommand();
  EXPECT_EQ(command.value(QStringLiteral("command")).toString(), QStringLiteral("getWindow"));
  extension.Answer(command, WindowReport(5, 0, 0, 692, 532, {AddressTab()}));
  return Finished(call);
}

TEST(HostUnderWayland, WithNoWayToPlaceWindowsEveryFrameReadAndWriteSaysWhyInPolish) {
  struct Case {
    const char* name;
    const char* desktop;
    bool gnomeShellOnBus;
    const char* says;
  };
  for (const Case& desktop :
       {Case{"weston", "weston", false, "(weston, Wayland) nie pozwala programom ustawiać okien"},
        Case{"an unknown compositor", "", false, "(Wayland) nie pozwala"},
        Case{"GNOME without Kafran's Shell extension", "GNOME", true,
             "gnome-extensions enable kafran@kafran.pl"}}) {
    SCOPED_TRACE(desktop.name);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (desktop.gnomeShellOnBus) {
      ASSERT_TRUE(bus.registerService(QStringLiteral("org.gnome.Shell")));
    }
    const std::unique_ptr<ScriptedExtension> extension =
        HostWithOneWindow(WaylandSession(desktop.desktop));
    const QVariantList inBrowser{QLatin1String(kBrowserInterface)};
    for (const char* property : {"Left", "Top", "Width", "Height"}) {
      SCOPED_TRACE(property);
      // Answered at once: the browser is not asked for what the desktop would not give.
      const QDBusMessage read =
          Finished(Call(extension->WindowName(1), QStringLiteral("Get"),
                        {QLatin1String(kBrowserInterface), QLatin1String(property)}));
      EXPECT_EQ(read.errorName(), kNoPlacement);
      EXPECT_TRUE(read.errorMessage().contains(QString::fromUtf8(desktop.says)))
          << read.errorMessage().toStdString();
      // Kafran shows a peer's text up to 200 characters.
      EXPECT_LE(read.errorMessage().size(), 200);
    }
    const QDBusMessage all =
        Finished(Call(extension->WindowName(1), QStringLiteral("GetAll"), inBrowser));
    EXPECT_EQ(all.errorName(), kNoPlacement);
    const QDBusMessage written =
        Finished(Call(extension->WindowName(1), QStringLiteral("Set"),
                      {QLatin1String(kBrowserInterface), QStringLiteral("Left"),
                       QVariant::fromValue(QDBusVariant(100))}));
    EXPECT_EQ(written.errorName(), kNoPlacement);
    // The browser was asked nothing about the frame: the first command it gets is the
    // navigation that comes after.
    QDBusMessage navigate = QDBusMessage::createMethodCall(
        extension->WindowName(1), QLatin1String(kBrowserObjectPath),
        QLatin1String(kBrowserInterface), QStringLiteral("Navigate2"));
    navigate.setArguments({QStringLiteral("https://b.example/")});
    QDBusPendingCall navigating = QDBusConnection::sessionBus().asyncCall(navigate);
    const QJsonObject command = extension->NextCommand();
    EXPECT_EQ(command.value(QStringLiteral("command")).toString(), QStringLiteral("navigate"));
    extension->Refuse(command, QStringLiteral("not now"));
    Finished(navigating);
    const QDBusMessage address =
        Finished(Call(extension->WindowName(1), QStringLiteral("Get"),
                      {QLatin1String(kBrowserInterface), QStringLiteral("LocationURL")}));
    EXPECT_EQ(address.arguments().value(0).value<QDBusVariant>().variant(),
              QStringLiteral("https://a.example/"));
    EXPECT_EQ(extension->CloseAndWait(), 0);
    if (desktop.gnomeShellOnBus) {
      bus.unregisterService(QStringLiteral("org.gnome.Shell"));
    }
  }
}

TEST(HostUnderWayland, ABrowserUnderXWaylandPlacesItsWindowsItselfWhereTheDesktopLetsX11DoIt) {
  // GNOME Shell and KWin take an X11 window's own place; weston cascades X11 windows and
  // sway centres them at each move, so there the place is neither written nor read.
  QDBusConnection bus = QDBusConnection::sessionBus();
  ASSERT_TRUE(bus.registerService(QStringLiteral("org.gnome.Shell")));
  {
    QProcessEnvironment session = WaylandSession("GNOME");
    session.insert(QStringLiteral("MOZ_ENABLE_WAYLAND"), QStringLiteral("0"));
    const std::unique_ptr<ScriptedExtension> extension = HostWithOneWindow(session);
    const QDBusMessage read =
        AskWithBrowserAnswering(*extension, QStringLiteral("Get"),
                                {QLatin1String(kBrowserInterface), QStringLiteral("Width")});
    ASSERT_EQ(read.type(), QDBusMessage::ReplyMessage) << read.errorMessage().toStdString();
    EXPECT_EQ(read.arguments().value(0).value<QDBusVariant>().variant(), 692);
    EXPECT_EQ(extension->CloseAndWait(), 0);
  }
  bus.unregisterService(QStringLiteral("org.gnome.Shell"));

  QProcessEnvironment session = WaylandSession("weston");
  session.insert(QStringLiteral("MOZ_ENABLE_WAYLAND"), QStringLiteral("0"));
  const std::unique_ptr<ScriptedExtension> extension = HostWithOneWindow(session);
  for (const char* property : {"Left", "Width"}) {
    SCOPED_TRACE(property);
    const QDBusMessage read =
        Finished(Call(extension->WindowName(1), QStringLiteral("Get"),
                      {QLatin1String(kBrowserInterface), QLatin1String(property)}));
    EXPECT_EQ(read.errorName(), kNoPlacement);
    EXPECT_TRUE(read.errorMessage().contains(
        QStringLiteral("(weston, Wayland) nie pozwala programom X11 ustawiać")))
        << read.errorMessage().toStdString();
  }
}

}  // namespace
