// The bridge's record of one window's tabs, in-process: which address the window shows
// and which tab is in front, from what Chromium and the pages said.
#include <gtest/gtest.h>

#include <QStringList>
#include <optional>
#include <vector>

#include "ChromiumTabs.h"

namespace {

// The order of the Put calls matters: c goes in last and so counts as the newest tab, and b
// carries the new tab page's address, which the tabs show in another form.
ChromiumTabs ThreeTabs() {
  ChromiumTabs tabs;
  tabs.Put({QStringLiteral("a"), QStringLiteral("https://a.example/"), QString()});
  tabs.Put({QStringLiteral("b"), QStringLiteral("chrome://newtab/"), QString()});
  tabs.Put({QStringLiteral("c"), QStringLiteral("https://c.example/"), QString()});
  return tabs;
}

TEST(ChromiumTabs, TheFrontTabIsEvidentOnlyWithOneTabOrNone) {
  ChromiumTabs tabs;
  // An empty id is a real answer, that no tab is in front; nullopt, as with two tabs below, means
  // that the tabs alone do not tell.
  EXPECT_EQ(tabs.Evident(), QString());
  tabs.Put({QStringLiteral("a"), QString(), QString()});
  EXPECT_EQ(tabs.Evident(), QStringLiteral("a"));
  tabs.Put({QStringLiteral("b"), QString(), QString()});
  EXPECT_EQ(tabs.Evident(), std::nullopt);
}

TEST(ChromiumTabs, TheFrontTabComesFromChromiumsAnswerOrThePagesVisibility) {
  struct Step {
    const char* name;
    // Chromium's tabs in front in all its windows; nothing: the extension did not answer,
    // and the pages were asked.
    std::optional<QStringList> active;
    QString visible;
    QString front;
  };
  const std::vector<Step> steps = {
      {"the extension names one of the window's tabs among other windows'",
       QStringList{QStringLiteral("x"), QStringLiteral("b")},
       {},
       QStringLiteral("b")},
      {"no word from the extension: the visible page", std::nullopt, QStringLiteral("c"),
       QStringLiteral("c")},
      {"minimised, none visible: the tab last found in front", std::nullopt, QString(),
       QStringLiteral("c")},
      {"none of this window's tabs in the answer (one moved meanwhile): the pages decide",
       QStringList{QStringLiteral("x")}, QStringLiteral("a"), QStringLiteral("a")},
  };
  // One record serves every step, so the steps depend on their order: the third expects c only
  // because the second found it in front.
  ChromiumTabs tabs = ThreeTabs();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    std::optional<QString> front;
    if (step.active) {
      front = tabs.FrontAmong(*step.active);
    }
    // The pages are consulted only when the extension gave no answer or named none of this
    // window's tabs. In the last step the answer holds just x, so FrontAmong yields nothing and
    // the visible page a decides.
    if (!front) {
      front = tabs.FrontByVisibility(step.visible);
    }
    EXPECT_EQ(*front, step.front);
  }
  // The tab last in front went to another window: the newest stands in until one shows.
  ASSERT_TRUE(tabs.Take(QStringLiteral("a")));
  // The last step left a in front and it has just been taken out. Of b and c, c was added later.
  EXPECT_EQ(tabs.FrontByVisibility(QString()), QStringLiteral("c"));
  // Taking a tab that is no longer there is reported as false and is not an error.
  EXPECT_FALSE(tabs.Take(QStringLiteral("a")));
}

TEST(ChromiumTabs, ANavigationShowsAtOnceAndTheNoticesOfThePageLeftAreStale) {
  ChromiumTabs tabs = ThreeTabs();
  EXPECT_EQ(tabs.AddressOf(QStringLiteral("b")), QStringLiteral("about:blank"));
  // A tab that is not in the record has an empty address, unlike a known tab on the new tab page.
  EXPECT_EQ(tabs.AddressOf(QStringLiteral("nie-ma")), QString());
  struct Notice {
    const char* name;
    QString address;
    QString shown;
  };
  // From here the new address is shown, before any notice confirms it.
  tabs.SetNavigating(QStringLiteral("a"), QStringLiteral("https://d.example/"));
  const Notice notices[] = {
      {"the page left, still named", QStringLiteral("https://a.example/"),
       QStringLiteral("https://d.example/")},
      {"where the tab ended up", QStringLiteral("https://d.example/start"),
       QStringLiteral("https://d.example/start")},
      {"the page left, once the tab has moved on, is news", QStringLiteral("https://a.example/"),
       QStringLiteral("https://a.example/")},
  };
  // The notices build on each other. The first and the third carry the same address, but the first
  // arrives while the navigation is pending and is ignored; the second ends the navigation, so the
  // third is taken as a real move back.
  for (const Notice& notice : notices) {
    SCOPED_TRACE(notice.name);
    tabs.SetAddress(QStringLiteral("a"), notice.address);
    EXPECT_EQ(tabs.AddressOf(QStringLiteral("a")), notice.shown);
  }
}

TEST(ChromiumTabs, AnEndedSessionIsForgottenForEveryTabThatHadIt) {
  ChromiumTabs tabs = ThreeTabs();
  tabs.SetSession(QStringLiteral("a"), QStringLiteral("s1"));
  tabs.SetSession(QStringLiteral("c"), QStringLiteral("s2"));
  // Only the session id is cleared: the tab itself stays, and so does the session of c.
  tabs.ForgetSession(QStringLiteral("s1"));
  EXPECT_EQ(tabs.Find(QStringLiteral("a"))->sessionId, QString());
  EXPECT_EQ(tabs.Find(QStringLiteral("c"))->sessionId, QStringLiteral("s2"));
}

}  // namespace
