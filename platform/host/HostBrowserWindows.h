#pragma once

#include "BrowserWindows.h"

class BrowserHost;

// What a compositor placement asks of the browser, through the host's extension.
class HostBrowserWindows : public BrowserWindows {
 public:
  // host outlives this.
  explicit HostBrowserWindows(BrowserHost* host);

  QSet<qint64> Processes() const override;
  QList<int> WindowIds() const override;
  void ChangeWidth(int windowId, int change, Resized resized) override;
  void SetWidth(int windowId, int width, Done done) override;

 private:
  BrowserHost* host_;
  QSet<qint64> processes_;
};
