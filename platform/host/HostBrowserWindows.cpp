/*
 * Carries out width changes and lookups on the browser's windows by sending getWindow and
 * setBounds through the host, with each outcome handed to a callback. The process ids are taken
 * once, at construction, while the window ids are asked of the host at each call.
 */
#include "HostBrowserWindows.h"

#include <QJsonObject>
#include <utility>

#include "BrowserHost.h"
#include "BrowserProcess.h"

HostBrowserWindows::HostBrowserWindows(BrowserHost* host)
    : host_(host), processes_(BrowserProcesses()) {}

QSet<qint64> HostBrowserWindows::Processes() const {
  return processes_;
}

QList<int> HostBrowserWindows::WindowIds() const {
  return host_->WindowIds();
}

void HostBrowserWindows::ChangeWidth(int windowId, int change, Resized resized) {
  // The callback captures the host, not this, so it does not depend on this object still being
  // there when the answer comes.
  BrowserHost* host = host_;
  host->Send(
      QStringLiteral("getWindow"), {{QStringLiteral("windowId"), windowId}},
      [host, windowId, change, resized = std::move(resized)](const CommandAnswer& answer) {
        if (!answer.Succeeded()) {
          resized(std::nullopt, false);
          return;
        }
        const QJsonObject window = answer.result.toObject();
        const QString state = window.value(QStringLiteral("state")).toString();
        // In either state no setBounds is sent; the true tells the caller why there is no width.
        if (state == QLatin1String("maximized") || state == QLatin1String("fullscreen")) {
          resized(std::nullopt, true);
          return;
        }
        const int width = window.value(QStringLiteral("width")).toInt();
        // The caller gets the width from before the change: for 800 and a change of 1, setBounds
        // asks for 801 and resized receives 800.
        host->Send(
            QStringLiteral("setBounds"),
            {{QStringLiteral("windowId"), windowId},
             {QStringLiteral("bounds"), QJsonObject{{QStringLiteral("width"), width + change}}}},
            [width, resized](const CommandAnswer& changed) {
              resized(changed.Succeeded() ? std::optional<int>(width) : std::nullopt, false);
            });
      });
}

// done runs whether or not the browser agreed, so it says only that the attempt is over.
void HostBrowserWindows::SetWidth(int windowId, int width, Done done) {
  host_->Send(QStringLiteral("setBounds"),
              {{QStringLiteral("windowId"), windowId},
               {QStringLiteral("bounds"), QJsonObject{{QStringLiteral("width"), width}}}},
              [done = std::move(done)](const CommandAnswer& /*answer*/) { done(); });
}
