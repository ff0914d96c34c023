#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The tabs of one Chromium window, which the session moves between windows as Chromium
// does, and which of them is in front: the tab in front stands for the window
// (LocationURL, Navigate2). The DevTools protocol has no word for it, so the window asks
// (ChromiumWindow) and this decides from the answer.
class ChromiumTabs {
 public:
  struct Tab {
    QString targetId;
    QString address;
    // The page's own DevTools session, once attached.
    QString sessionId;
    // The address a navigation asked for on the bus left behind: Chromium's notices may
    // still name it for a moment, and they are stale.
    QString leaving = {};
  };

  void Put(Tab tab);
  // The tab, when the window had it.
  std::optional<Tab> Take(const QString& targetId);
  bool IsEmpty() const { return tabs_.isEmpty(); }
  qsizetype Size() const { return tabs_.size(); }
  const QList<Tab>& All() const { return tabs_; }
  const Tab* Find(const QString& targetId) const;

  // Chromium's notice of the tab's address; a stale one of the page a navigation left is
  // passed over.
  void SetAddress(const QString& targetId, const QString& address);
  // The tab is on its way to the address, which it shows from now on.
  void SetNavigating(const QString& targetId, const QString& address);
  void SetSession(const QString& targetId, const QString& sessionId);
  // The page's DevTools session has ended; the next command to it attaches again.
  void ForgetSession(const QString& sessionId);

  // The address the window shows with the tab in front: a new-tab page (Chromium's first
  // window, Ctrl+N) reads as about:blank, as Kafran's arrange looks for. Empty for a tab
  // the window does not have.
  QString AddressOf(const QString& targetId) const;

  // The tab in front when no one need be asked: the only one, or empty with none.
  std::optional<QString> Evident() const;
  // The first of the window's tabs among the tabs Chromium has in front in its windows,
  // which is kept as the tab last found in front; nothing when none is among them (a tab
  // that moved meanwhile).
  std::optional<QString> FrontAmong(const QStringList& active);
  // The tab in front as the pages' visibility tells: the visible one (empty for none),
  // else the tab last found in front while the window still has it (a minimised window
  // shows none), else the newest.
  QString FrontByVisibility(const QString& visible);

 private:
  Tab* Changeable(const QString& targetId);

  QList<Tab> tabs_;
  QString front_;
};
