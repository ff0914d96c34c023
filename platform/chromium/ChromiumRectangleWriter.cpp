/*
 * Turns a wanted rectangle into at most two Browser.setWindowBounds commands, then checks where
 * the window really ended up. Write goes through Send, and its success starts settle_; Settle then
 * reads the window back and, when it differs, goes through Send again, which restarts the timer.
 * known_ and normal_ tell Send what it may leave out, target_ and corrections_ tell Settle what is
 * still to be reached. Answers can come after the object is gone, so the callbacks hold it by
 * QPointer.
 */
#include "ChromiumRectangleWriter.h"

#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <memory>

#include "BrowserWindowValues.h"

ChromiumRectangleWriter::ChromiumRectangleWriter(int windowId, Command command,
                                                 std::function<bool()> busy, QObject* parent)
    : QObject(parent), windowId_(windowId), command_(std::move(command)), busy_(std::move(busy)) {
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMilliseconds);
  connect(&settle_, &QTimer::timeout, this, &ChromiumRectangleWriter::Settle);
}

void ChromiumRectangleWriter::Observe(const QJsonObject& bounds) {
  known_ = bounds;
  normal_ = bounds.value(QStringLiteral("windowState")).toString() == QLatin1String("normal");
}

void ChromiumRectangleWriter::Write(const FrameRectangle& to, const Written& written) {
  target_ = to;
  corrections_ = 0;
  QPointer<ChromiumRectangleWriter> self(this);
  Send(known_, to, [self, written](const QString& error) {
    // Started even when nothing had to be sent, and put off by each further success: answers at 0
    // and 100 ms lead to one Settle at 250 ms.
    if (self != nullptr && error.isEmpty()) {
      self->settle_.start();
    }
    written(error);
  });
}

void ChromiumRectangleWriter::Send(const QJsonObject& from, const FrameRectangle& to,
                                   const Written& written) {
  const QJsonObject bounds = BoundsJson(to);
  // from can be known_ itself, as Write passes it, so the comparisons must be done before known_
  // is overwritten below. An edge that from lacks counts as changed.
  const auto changed = [&from, &bounds](const char* edge) {
    return from.value(QLatin1String(edge)) != bounds.value(QLatin1String(edge));
  };
  QList<QJsonObject> steps;
  // Only then: the state costs Chromium a wait for the window even when it does not change.
  if (!normal_ || changed("width") || changed("height")) {
    QJsonObject size{{QStringLiteral("width"), to.width}, {QStringLiteral("height"), to.height}};
    if (!normal_) {
      size.insert(QStringLiteral("windowState"), QStringLiteral("normal"));
    }
    steps.append(size);
  }
  // Both edges go even when one changed: a normal window moved from 0,0 to 100,0 at the same size
  // gets one command, with left 100 and top 0.
  if (changed("left") || changed("top")) {
    steps.append({{QStringLiteral("left"), to.left}, {QStringLiteral("top"), to.top}});
  }
  // Sent before the answers come: the parts that do not change are left out of the next.
  known_ = bounds;
  if (steps.isEmpty()) {
    written(QString());
    return;
  }
  auto failure = std::make_shared<QString>();
  QPointer<ChromiumRectangleWriter> self(this);
  for (qsizetype i = 0; i < steps.size(); ++i) {
    const bool last = i == steps.size() - 1;
    command_(QStringLiteral("Browser.setWindowBounds"),
             {{QStringLiteral("windowId"), windowId_}, {QStringLiteral("bounds"), steps.at(i)}},
             [self, failure, last, written](const QJsonObject&, const QString& error) {
               // The steps go out without waiting for one another; the first error is kept and
               // reported with the last answer.
               if (failure->isEmpty()) {
                 *failure = error;
               }
               if (!last) {
                 return;
               }
               if (self != nullptr) {
                 self->normal_ = self->normal_ || failure->isEmpty();
                 // With known_ empty the next Write sends size and place in full, and without
                 // target_ Settle corrects nothing.
                 if (!failure->isEmpty()) {
                   // Where it stands is not known now.
                   self->known_ = QJsonObject();
                   self->target_.reset();
                 }
               }
               written(*failure);
             });
  }
}

void ChromiumRectangleWriter::Settle() {
  // After the third correction the timer fires once more and ends here, without another read.
  if (!target_ || busy_() || corrections_ >= kMostCorrections) {
    return;
  }
  QPointer<ChromiumRectangleWriter> self(this);
  command_(QStringLiteral("Browser.getWindowBounds"), {{QStringLiteral("windowId"), windowId_}},
           [self](const QJsonObject& result, const QString& error) {
             // Asked again, since a new Write may have come while Chromium was answering.
             if (self == nullptr || !error.isEmpty() || !self->target_ || self->busy_()) {
               return;
             }
             const QJsonObject bounds = result.value(QStringLiteral("bounds")).toObject();
             self->Observe(bounds);
             const FrameRectangle asked = *self->target_;
             if (FrameRectangle{bounds.value(QStringLiteral("left")).toInt(),
                                bounds.value(QStringLiteral("top")).toInt(),
                                bounds.value(QStringLiteral("width")).toInt(),
                                bounds.value(QStringLiteral("height")).toInt()} == asked) {
               return;
             }
             ++self->corrections_;
             self->Send(bounds, asked, [self](const QString&) {
               if (self != nullptr) {
                 self->settle_.start();
               }
             });
           });
}
