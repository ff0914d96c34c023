/*
 * Keeps a window's tabs in the order they were put and looks them up by target id with a linear
 * scan. Setters ignore an id that is not held, so late answers for a tab already taken do no harm.
 * The remembered front tab is not cleared when its tab is taken; it is checked against the list
 * when next needed.
 */
#include "ChromiumTabs.h"

#include "BrowserWindowValues.h"

void ChromiumTabs::Put(Tab tab) {
  // Duplicates are not checked; the last place marks the newest tab, which FrontByVisibility falls
  // back on.
  tabs_.append(std::move(tab));
}

std::optional<ChromiumTabs::Tab> ChromiumTabs::Take(const QString& targetId) {
  for (qsizetype i = 0; i < tabs_.size(); ++i) {
    if (tabs_.at(i).targetId == targetId) {
      return tabs_.takeAt(i);
    }
  }
  return std::nullopt;
}

ChromiumTabs::Tab* ChromiumTabs::Changeable(const QString& targetId) {
  for (Tab& tab : tabs_) {
    if (tab.targetId == targetId) {
      return &tab;
    }
  }
  return nullptr;
}

const ChromiumTabs::Tab* ChromiumTabs::Find(const QString& targetId) const {
  for (const Tab& tab : tabs_) {
    if (tab.targetId == targetId) {
      return &tab;
    }
  }
  return nullptr;
}

void ChromiumTabs::SetAddress(const QString& targetId, const QString& address) {
  Tab* tab = Changeable(targetId);
  // After going from A to B, a notice of A is dropped; the first notice of another address ends
  // this, and A is then accepted again.
  if (tab == nullptr || (!tab->leaving.isEmpty() && address == tab->leaving)) {
    return;
  }
  tab->leaving.clear();
  tab->address = address;
}

void ChromiumTabs::SetNavigating(const QString& targetId, const QString& address) {
  if (Tab* tab = Changeable(targetId)) {
    // Navigating to the address already shown leaves nothing stale, otherwise its own notice would
    // be dropped.
    tab->leaving = tab->address == address ? QString() : tab->address;
    tab->address = address;
  }
}

void ChromiumTabs::SetSession(const QString& targetId, const QString& sessionId) {
  if (Tab* tab = Changeable(targetId)) {
    tab->sessionId = sessionId;
  }
}

void ChromiumTabs::ForgetSession(const QString& sessionId) {
  for (Tab& tab : tabs_) {
    if (tab.sessionId == sessionId) {
      tab.sessionId.clear();
    }
  }
}

QString ChromiumTabs::AddressOf(const QString& targetId) const {
  const Tab* tab = Find(targetId);
  if (tab == nullptr) {
    return QString();
  }
  return ReadsAsBlank(tab->address) ? QStringLiteral("about:blank") : tab->address;
}

std::optional<QString> ChromiumTabs::Evident() const {
  if (tabs_.size() > 1) {
    return std::nullopt;
  }
  // An empty id means no tabs, unlike nullopt, which means ask.
  return tabs_.isEmpty() ? QString() : tabs_.constFirst().targetId;
}

std::optional<QString> ChromiumTabs::FrontAmong(const QStringList& active) {
  for (const Tab& tab : std::as_const(tabs_)) {
    if (active.contains(tab.targetId)) {
      front_ = tab.targetId;
      return front_;
    }
  }
  return std::nullopt;
}

QString ChromiumTabs::FrontByVisibility(const QString& visible) {
  if (!visible.isEmpty() && Find(visible) != nullptr) {
    front_ = visible;
  } else if (Find(front_) == nullptr) {
    front_ = tabs_.isEmpty() ? QString() : tabs_.constLast().targetId;
  }
  return front_;
}
