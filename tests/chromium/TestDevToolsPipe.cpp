// The bridge's DevTools pipe against a stand-in for Chromium on the other ends, in-process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <string>
#include <thread>
#include <vector>

#include "DevToolsPipe.h"

namespace {

// Writes all of it, as Chromium writes, whatever the pipe's buffer holds.
void WriteAll(int fd, const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t now = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (now <= 0) {
      return;
    }
    written += static_cast<std::size_t>(now);
  }
}

std::string Event(const std::string& method, const std::string& padding = {}) {
  return R"({"method":")" + method + R"(","params":{"padding":")" + padding + "\"}}" +
         std::string(1, '\0');
}

// A message past the bound is dropped as it comes, whatever it is, and the next one
// counts; the pipe stays open.
TEST(DevToolsPipe, AMessagePastTheBoundIsSkippedAndTheNextOneCounts) {
  int argc = 1;
  char name[] = "devtools_pipe_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  int commands[2];
  int messages[2];
  ASSERT_EQ(::pipe(commands), 0);
  ASSERT_EQ(::pipe(messages), 0);
  auto* pipe = new DevToolsPipe(commands[1], messages[0], &application);

  std::vector<std::string> received;
  QEventLoop loop;
  QObject::connect(pipe, &DevToolsPipe::EventReceived, &loop,
                   [&](const QString& method, const QJsonObject&, const QString&) {
                     received.push_back(method.toStdString());
                     if (method == QLatin1String("Last")) {
                       loop.quit();
                     }
                   });
  QObject::connect(pipe, &DevToolsPipe::Closed, &loop, &QEventLoop::quit);
  const auto tooLong = static_cast<std::size_t>(DevToolsPipe::kLongestMessage) * 2;
  std::thread chromium([&] {
    WriteAll(messages[1],
             Event("First") + Event("TooLong", std::string(tooLong, 'x')) + Event("Last"));
  });
  // Far longer than the copy takes; only a pipe that never delivers waits it out.
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  loop.exec();
  chromium.join();

  EXPECT_EQ(received, (std::vector<std::string>{"First", "Last"}));
  EXPECT_TRUE(pipe->IsOpen());
  delete pipe;
  ::close(commands[0]);
  ::close(messages[1]);
}

}  // namespace
