/*
 * Brings up the Qt application and the private bus for a test program, and gives its tests the
 * steps they share. SetUp has to run before the first use of sessionBus, such as the one in
 * Introspect. The text Introspect returns can go to InterfaceMembers, which reduces it to sorted
 * lines; the window helpers go through the collection instead.
 */
#include "BusTestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QThread>
#include <QXmlStreamReader>
#include <algorithm>

// QCoreApplication keeps references to argc and argv, so both are members that outlive it;
// argv_[1] stays null as the end of the list.
void BusTestEnvironment::SetUp() {
  argv_[0] = name_.data();
  application_ = std::make_unique<QCoreApplication>(argc_, argv_);
  bus_ = std::make_unique<PrivateBus>();
}

// The reverse of SetUp, so that the daemon's QProcess ends while the application still exists.
void BusTestEnvironment::TearDown() {
  bus_.reset();
  application_.reset();
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    // Only sleeps and runs no event loop, so a condition must not wait for events delivered to
    // this thread.
    QThread::msleep(20);
  }
  return true;
}

InterfacePtr<IWebBrowser2> Window(IShellWindows& windows, int index) {
  return InterfaceCast<IWebBrowser2>(windows.Item(index));
}

CapturedError BusFailure(const std::string& message) {
  return {"EOleSysError", message, E_FAIL};
}

void ExpectPlacedAsWritten(IShellWindows& windows, int index, const Placement& placement) {
  SCOPED_TRACE(placement.name);
  const auto window = Window(windows, index);
  ASSERT_NE(window, nullptr);
  window->SetLeft(placement.left);
  window->SetTop(placement.top);
  window->SetWidth(placement.width);
  window->SetHeight(placement.height);
  // Read only after all four writes, so that a write which disturbs an earlier edge shows.
  EXPECT_EQ(window->Left(), placement.left);
  EXPECT_EQ(window->Top(), placement.top);
  EXPECT_EQ(window->Width(), placement.width);
  EXPECT_EQ(window->Height(), placement.height);
}

std::vector<std::string> InterfaceMembers(const QString& introspection, const QString& interface) {
  QXmlStreamReader reader(introspection.contains(QLatin1String("<node"))
                              ? introspection
                              : QStringLiteral("<node>") + introspection +
                                    QStringLiteral("</node>"));
  std::vector<std::string> members;
  // member gathers one method or signal from its start tag to its end tag. A method Navigate2 with
  // an input url of type s grows from "method Navigate2" to "method Navigate2 (in s url)" and is
  // stored at the end tag.
  bool inInterface = false;
  QString member;
  // atEnd is also true after a parse error, so malformed XML ends the loop.
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    const QStringView element = reader.name();
    const QXmlStreamAttributes attributes = reader.attributes();
    if (token == QXmlStreamReader::StartElement) {
      if (element == QLatin1String("interface")) {
        inInterface = attributes.value(QLatin1String("name")) == interface;
      } else if (!inInterface) {
        continue;
      } else if (element == QLatin1String("property")) {
        members.push_back(QStringLiteral("property %1 %2 %3")
                              .arg(attributes.value(QLatin1String("name")),
                                   attributes.value(QLatin1String("type")),
                                   attributes.value(QLatin1String("access")))
                              .toStdString());
      } else if (element == QLatin1String("method") || element == QLatin1String("signal")) {
        member = element.toString() + QLatin1Char(' ') +
                 attributes.value(QLatin1String("name")).toString();
      } else if (element == QLatin1String("arg")) {
        // An argument without a direction is an input, as the bus's format says.
        const QStringView direction = attributes.value(QLatin1String("direction"));
        member += QStringLiteral(" (%1 %2 %3)")
                      .arg(direction.isEmpty() ? QStringLiteral("in") : direction.toString(),
                           attributes.value(QLatin1String("type")),
                           attributes.value(QLatin1String("name")));
      } else if (element == QLatin1String("annotation") && !member.isEmpty()) {
        // Outside a method or signal member is empty, so annotations of a property or of the
        // interface itself are left out.
        member += QStringLiteral(" [%1=%2]")
                      .arg(attributes.value(QLatin1String("name")),
                           attributes.value(QLatin1String("value")));
      }
    } else if (token == QXmlStreamReader::EndElement && inInterface) {
      if (element == QLatin1String("interface")) {
        inInterface = false;
      } else if (element == QLatin1String("method") || element == QLatin1String("signal")) {
        members.push_back(member.toStdString());
        member.clear();
      }
    }
  }
  // EXPECT, since ASSERT cannot be used in a function that returns a value.
  EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
  std::sort(members.begin(), members.end());
  return members;
}

QString Introspect(const QString& name, const QString& path) {
  const QDBusMessage reply = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
      name, path, QStringLiteral("org.freedesktop.DBus.Introspectable"),
      QStringLiteral("Introspect")));
  return reply.arguments().value(0).toString();
}
