#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

#include "FrameRectangle.h"

// Moves one Chromium window to a rectangle with Browser.setWindowBounds, and once the
// writes stop, sends it where asked again when the window manager pushed it. It knows
// the DevTools commands only as the function it is given, so that it runs against a
// script as well as against Chromium.
//
// The size goes first and the place after it: a window manager (openbox) pushes a window
// that grows past the screen's edge back onto it, but lets a window be moved partly off
// the screen. What does not change is not sent: each command costs Chromium a moment. A
// maximised, minimised or full-screen window keeps its bounds until it is normal again, so
// the size then asks for the normal state too.
//
// Chromium skips a move to where it believes the window already is, so a window that the
// window manager pushed while it grew is not moved back by the writes that follow: once
// the writes have stopped for kSettleMilliseconds, the window is compared with the
// rectangle asked for and sent there again, kMostCorrections times at most.
class ChromiumRectangleWriter : public QObject {
  Q_OBJECT

 public:
  static constexpr int kSettleMilliseconds = 150;
  static constexpr int kMostCorrections = 3;

  // A DevTools command of the browser's (no page session) and its answer: the result, or
  // Chromium's error text.
  using Answered = std::function<void(const QJsonObject& result, const QString& error)>;
  using Command =
      std::function<void(const QString& method, const QJsonObject& parameters, Answered answered)>;
  using Written = std::function<void(const QString& error)>;

  // The window windowId; more writes on their way (busy) hold the corrections back.
  ChromiumRectangleWriter(int windowId, Command command, std::function<bool()> busy,
                          QObject* parent = nullptr);

  // Where a read found the window: its bounds with the windowState.
  void Observe(const QJsonObject& bounds);
  // Sends the window to the rectangle; written has Chromium's refusal, or is empty.
  void Write(const FrameRectangle& to, const Written& written);

 private:
  void Send(const QJsonObject& from, const FrameRectangle& to, const Written& written);
  void Settle();

  int windowId_;
  Command command_;
  std::function<bool()> busy_;
  // Where the window stands as far as known, and where it was last sent.
  QJsonObject known_;
  std::optional<FrameRectangle> target_;
  // Whether the window was in the normal state when last read or written.
  bool normal_ = false;
  QTimer settle_;
  int corrections_ = 0;
};
