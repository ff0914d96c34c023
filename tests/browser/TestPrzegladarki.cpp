#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CapturedError.h"
#include "CoShellWindows.h"
#include "CodePage.h"
#include "Exceptions.h"
#include "FakeShellWindows.h"
#include "Przegladarki.h"

namespace {

// A collection built from a compact description: per entry, "-" for no object, "?" for
// an object that is not a browser window, else the address the window shows.
struct Collection {
  std::shared_ptr<FakeShellWindows> windows = std::make_shared<FakeShellWindows>();
  std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
  std::vector<std::shared_ptr<FakeWebBrowser>> browsers;

  explicit Collection(const std::vector<std::u16string>& description) {
    for (std::size_t i = 0; i < description.size(); ++i) {
      if (description[i] == u"-") {
        windows->entries.push_back(nullptr);
      } else if (description[i] == u"?") {
        windows->entries.push_back(std::make_shared<FakeOtherObject>());
      } else {
        auto browser = std::make_shared<FakeWebBrowser>("w" + std::to_string(i), log);
        browser->url = description[i];
        browser->handle = 100 + i;
        browsers.push_back(browser);
        windows->entries.push_back(browser);
      }
    }
  }
};

// Each test puts its own creator in the collection's place; the real one comes back
// however the test ends.
class ObtainingTheCollection : public ::testing::Test {
 protected:
  void TearDown() override { CoShellWindows::SetCreator(nullptr); }
};

TEST_F(ObtainingTheCollection, CreatesOnFirstUseAndReusesIt) {
  int created = 0;
  auto collection = std::make_shared<FakeShellWindows>();
  CoShellWindows::SetCreator([&] {
    ++created;
    return collection;
  });
  InterfacePtr<IShellWindows> field;
  EXPECT_EQ(Przegladarki::PobierzListeOkien(field), collection);
  EXPECT_EQ(Przegladarki::PobierzListeOkien(field), collection);
  EXPECT_EQ(field, collection);
  EXPECT_EQ(created, 1);
}

TEST_F(ObtainingTheCollection, NoCollectionIsReportedAndTriedAgainNextTime) {
  int created = 0;
  CoShellWindows::SetCreator([&]() -> InterfacePtr<IShellWindows> {
    ++created;
    return nullptr;
  });
  InterfacePtr<IShellWindows> field;
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(CaptureError([&] { Przegladarki::PobierzListeOkien(field); }),
              (CapturedError{"Exception", "Nie można pobrać listy okien."}));
    EXPECT_EQ(field, nullptr);
  }
  EXPECT_EQ(created, 2);
}

TEST_F(ObtainingTheCollection, FailedCreationLeavesTheFieldEmpty) {
  CoShellWindows::SetCreator(
      []() -> InterfacePtr<IShellWindows> { throw EOleSysError("Brak magistrali.", -1); });
  InterfacePtr<IShellWindows> field;
  EXPECT_EQ(CaptureError([&] { Przegladarki::PobierzListeOkien(field); }),
            (CapturedError{"EOleSysError", "Brak magistrali.", -1}));
  EXPECT_EQ(field, nullptr);
}

std::vector<TOkienko> Refresh(IShellWindows& windows) {
  std::vector<TOkienko> rows;
  Przegladarki::OdswiezListe(windows, [&](const TOkienko& row) { rows.push_back(row); });
  return rows;
}

TEST(Refresh, ListsWindowsInIndexOrderAndSkipsEntriesWithoutOne) {
  Collection c({u"http://a.example/", u"-", u"about:blank", u"http://zażółć.example/ü"});
  c.browsers[0]->left = -1280;
  c.browsers[0]->top = -4;
  c.browsers[2]->width = 1;

  const std::vector<TOkienko> expected = {
      {"http://a.example/", "-1280", "-4", "800", "600"},
      {"about:blank", "0", "0", "800", "600"},
      {"http://za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87.example/\xC3\xBC", "0", "0", "1", "600"},
  };
  EXPECT_EQ(Refresh(*c.windows), expected);
  EXPECT_EQ(c.windows->countReads, 1);
  const std::vector<std::string> firstWindowCalls(c.log->begin(), c.log->begin() + 5);
  EXPECT_EQ(firstWindowCalls, (std::vector<std::string>{"w0.LocationURL", "w0.Left", "w0.Top",
                                                        "w0.Width", "w0.Height"}));
}

TEST(Refresh, NoWindowsGivesNoRows) {
  Collection c({});
  EXPECT_TRUE(Refresh(*c.windows).empty());
  Collection onlyEmpty({u"-", u"-"});
  EXPECT_TRUE(Refresh(*onlyEmpty.windows).empty());
}

TEST(Refresh, FailureMidWindowKeepsCompleteRowsAndAddsNoPartialRow) {
  Collection c({u"http://a.example/", u"http://b.example/", u"http://c.example/"});
  c.browsers[1]->failingCall = "Width";
  std::vector<TOkienko> rows;
  EXPECT_THROW(
      Przegladarki::OdswiezListe(*c.windows, [&](const TOkienko& row) { rows.push_back(row); }),
      EOleSysError);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Adres, "http://a.example/");
  EXPECT_EQ(c.log->back(), "w1.Top") << "the walk stops at the failing window";
}

TEST(Refresh, AnObjectThatIsNotABrowserEndsTheAction) {
  Collection c({u"http://a.example/", u"?", u"http://c.example/"});
  std::vector<TOkienko> rows;
  EXPECT_THROW(
      Przegladarki::OdswiezListe(*c.windows, [&](const TOkienko& row) { rows.push_back(row); }),
      EIntfCastError);
  EXPECT_EQ(rows.size(), 1u);
}

TEST(HidingBars, HidesAddressStatusAndToolBarsInOrderOnEveryWindow) {
  Collection c({u"http://a.example/", u"-", u"about:blank"});
  Przegladarki::UkryjPaski(*c.windows);
  EXPECT_EQ(*c.log, (std::vector<std::string>{"w0.SetAddressBar(false)", "w0.SetStatusBar(false)",
                                              "w0.SetToolBar(0)", "w2.SetAddressBar(false)",
                                              "w2.SetStatusBar(false)", "w2.SetToolBar(0)"}));
  EXPECT_EQ(c.windows->countReads, 1);
}

TEST(HidingBars, FailureKeepsTheWindowsAlreadyChanged) {
  Collection c({u"http://a.example/", u"http://b.example/", u"http://c.example/"});
  c.browsers[1]->failingCall = "SetStatusBar(false)";
  EXPECT_THROW(Przegladarki::UkryjPaski(*c.windows), EOleSysError);
  EXPECT_FALSE(c.browsers[0]->statusBar);
  EXPECT_EQ(c.browsers[0]->toolBar, 0);
  EXPECT_FALSE(c.browsers[1]->addressBar);
  EXPECT_TRUE(c.browsers[1]->statusBar);
  EXPECT_TRUE(c.browsers[2]->addressBar);
}

// Only the order of the reads: that the close message reaches each window is seen where
// real windows take it (the window's, the bus's and the Windows tests).
TEST(ClosingAll, ReadsEveryWindowsHandleInIndexOrder) {
  Collection c({u"http://a.example/", u"-", u"about:blank"});
  Przegladarki::ZamknijWszystkie(*c.windows);
  EXPECT_EQ(*c.log, (std::vector<std::string>{"w0.HWND", "w2.HWND"}));
  EXPECT_EQ(c.windows->countReads, 1);
}

struct ArrangeCase {
  const char* name;
  std::vector<std::u16string> windows;
  std::vector<TOkienko> rows;
  bool tooFewWindows;
  // Per entry that holds a window, in entry order: the address and rectangle after the
  // action, as a row.
  std::vector<TOkienko> after;
};

const TOkienko kRowA{"http://a.example/", "10", "20", "300", "400"};
const TOkienko kRowB{"http://b.example/", "-1280", "-10", "640", "480"};
const TOkienko kRowC{"http://ą.example/", "0", "0", "1", "1"};
const TOkienko kBlank{"about:blank", "0", "0", "800", "600"};

TOkienko Seen(const FakeWebBrowser& browser) {
  return {WideToAnsi(browser.url), std::to_string(browser.left), std::to_string(browser.top),
          std::to_string(browser.width), std::to_string(browser.height)};
}

TEST(Arrange, GivesRowsToBlankWindowsFromTheHighestIndexDown) {
  const TOkienko busy{"http://busy.example/", "0", "0", "800", "600"};
  const TOkienko upper{"About:Blank", "0", "0", "800", "600"};
  const TOkienko hash{"about:blank#", "0", "0", "800", "600"};
  const ArrangeCase cases[] = {
      {"no rows change nothing", {u"about:blank", u"about:blank"}, {}, false, {kBlank, kBlank}},
      {"three rows, five blank windows: the three highest used",
       {u"about:blank", u"about:blank", u"about:blank", u"about:blank", u"about:blank"},
       {kRowA, kRowB, kRowC},
       false,
       {kBlank, kBlank, kRowC, kRowB, kRowA}},
      {"three rows, two blank windows: two arranged, then the error",
       {u"about:blank", u"about:blank"},
       {kRowA, kRowB, kRowC},
       true,
       {kRowB, kRowA}},
      {"windows that are not blank are passed over and unchanged",
       {u"about:blank", u"http://busy.example/", u"-", u"about:blank", u"http://busy.example/"},
       {kRowA, kRowB},
       false,
       {kRowB, busy, kRowA, busy}},
      {"About:Blank and about:blank# are not blank",
       {u"About:Blank", u"about:blank", u"about:blank#"},
       {kRowA, kRowB},
       true,
       {upper, kRowA, hash}},
      {"no windows at all", {}, {kRowA}, true, {}},
  };
  for (const ArrangeCase& test : cases) {
    SCOPED_TRACE(test.name);
    Collection c(test.windows);
    const CapturedError expected = test.tooFewWindows
                                       ? CapturedError{"Exception", "Za mało otwartych okien."}
                                       : CapturedError{};
    EXPECT_EQ(CaptureError([&] { Przegladarki::UstawOkienka(*c.windows, test.rows); }), expected);
    EXPECT_EQ(c.windows->countReads, 1);
    std::vector<TOkienko> after;
    for (const auto& browser : c.browsers) {
      after.push_back(Seen(*browser));
    }
    EXPECT_EQ(after, test.after);
  }
}

TEST(Arrange, ReadsEachWindowsAddressOnceThenNavigatesAndSetsLeftTopWidthHeight) {
  Collection c({u"about:blank", u"about:blank", u"http://busy.example/", u"about:blank"});
  Przegladarki::UstawOkienka(*c.windows, {kRowA, kRowB});
  EXPECT_EQ(*c.log, (std::vector<std::string>{
                        "w3.LocationURL", "w3.Navigate2(http://a.example/)", "w3.SetLeft(10)",
                        "w3.SetTop(20)", "w3.SetWidth(300)", "w3.SetHeight(400)", "w2.LocationURL",
                        "w1.LocationURL", "w1.Navigate2(http://b.example/)", "w1.SetLeft(-1280)",
                        "w1.SetTop(-10)", "w1.SetWidth(640)", "w1.SetHeight(480)"}));
}

TEST(Arrange, ARowValueThatIsNotAnIntegerStopsAfterTheValuesBeforeIt) {
  Collection c({u"about:blank", u"about:blank"});
  const TOkienko bad{"http://bad.example/", "5", "6", "szeroko", "7"};
  EXPECT_THROW(Przegladarki::UstawOkienka(*c.windows, {kRowA, bad}), EConvertError);
  EXPECT_EQ(Seen(*c.browsers[1]), kRowA);
  EXPECT_EQ(Seen(*c.browsers[0]), (TOkienko{"http://bad.example/", "5", "6", "800", "600"}));
}

}  // namespace
