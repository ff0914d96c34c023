/*
 * Drives the main window's browser actions (refresh, close, change view, arrange) against fake
 * browser windows and compares the lists, the error boxes and the configuration file with what
 * each click should leave. The fixture puts two seams under the form: the creator for
 * CoShellWindows returns the shared fake collection or null, and the message box seam collects
 * error texts. A test fills the collection through Okno, clicks a button and reads the result from
 * the form, the fakes or the file. Both seams and the file must be in place before the form is
 * created, and the form is deleted before they are reset.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "CoShellWindows.h"
#include "Dialogs.h"
#include "FakeShellWindows.h"
#include "FileBytes.h"
#include "Glowny.h"
#include "ListaOkienek.h"
#include "MessageWindow.h"
#include "Messages.h"
#include "TApplication.h"
#include "TemporaryFolder.h"
#include "Uzytkownik.h"

namespace {

// One saved set, so that the tests can see the restore tab stay as it was.
const std::string kZapisanyZestaw = "Praca\r\n1\r\nhttp://example.com/\r\n1\r\n2\r\n3\r\n4\r\n";

// The main window with an in-memory collection of browser windows in place of the bus,
// and the set "Praca" chosen on the restore tab.
class GlownyPrzegladarkiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TfGlowny::UstawPlikKonfiguracji(plik_);
    WriteBytes(plik_, kZapisanyZestaw);
    Application->SetTitle("Kafran");
    // Only the text is kept, since these tests tell errors apart by message. IDOK closes each box
    // at once, so a click returns with its errors already in bledy_.
    Application->SetMessageBoxSeam([this](const TApplication::MessageBoxCall& pytanie) {
      bledy_.push_back(pytanie.Text);
      return IDOK;
    });
    // Counts each request, including those answered with null, so a test can tell a retry from the
    // reuse of a collection already obtained. The flag is read at call time, which lets a test
    // make the collection appear midway.
    CoShellWindows::SetCreator([this]() -> InterfacePtr<IShellWindows> {
      ++utworzone_;
      return dostepne_ ? okna_ : nullptr;
    });
    Application->CreateForm(&fGlowny);
    Uzytkownik::Pokaz(*fGlowny);
    Uzytkownik::Wybierz(*fGlowny->cbWczytane, 0);
  }

  void TearDown() override {
    // The form goes first, while the seams it may call still exist. Both lambdas capture this
    // fixture, so they must be replaced before it is destroyed.
    delete fGlowny;
    fGlowny = nullptr;
    CoShellWindows::SetCreator(nullptr);
    Application->SetMessageBoxSeam(Uzytkownik::NieoczekiwanePytanie);
    TfGlowny::UstawPlikKonfiguracji("");
  }

  // Adds a fake window at the end of the collection, named after its index there. Null entries
  // take an index too: after one window and one null, the next window is "w2". Size is not set
  // here, so tests expect the fake's own 800 x 600.
  std::shared_ptr<FakeWebBrowser> Okno(const std::u16string& adres, int x, int y) {
    auto okno = std::make_shared<FakeWebBrowser>("w" + std::to_string(okna_->entries.size()), log_);
    okno->url = adres;
    okno->left = x;
    okno->top = y;
    okna_->entries.push_back(okno);
    return okno;
  }

  std::string Plik() const { return ReadBytes(plik_); }

  // The restore tab and the configuration are as SetUp left them.
  void OczekujNietknietegoZestawu() {
    EXPECT_EQ(Plik(), kZapisanyZestaw);
    EXPECT_EQ(fGlowny->cbWczytane->Items().Count(), 1);
    EXPECT_EQ(fGlowny->cbWczytane->ItemIndex(), 0);
    EXPECT_EQ(ListaOkienek::CzytajWiersze(*fGlowny->lvWczytane),
              (std::vector<TOkienko>{{"http://example.com/", "1", "2", "3", "4"}}));
  }

  TemporaryFolder folder_{"kafran-glowny"};
  std::string plik_ = folder_.PathOf("kafran.txt");
  std::vector<std::string> bledy_;
  // Shared by all the fakes, so its last entry is the latest call logged on any of them.
  std::shared_ptr<std::vector<std::string>> log_ = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<FakeShellWindows> okna_ = std::make_shared<FakeShellWindows>();
  bool dostepne_ = true;
  int utworzone_ = 0;
};

TEST_F(GlownyPrzegladarkiTest, RefreshListsTheWindowsAndASaveStoresThemWhole) {
  Okno(u"http://a.example/", -1280, 0);
  // An empty slot between two windows must be skipped without an error, a row or a share in the
  // saved count, which is 2 below.
  okna_->entries.push_back(nullptr);
  Okno(u"about:blank", 10, 20);
  fGlowny->PageControl1->SetActivePage(fGlowny->TabSheet1);
  Uzytkownik::Kliknij(*fGlowny->bOdswListeZnalezionych);
  EXPECT_EQ(ListaOkienek::CzytajWiersze(*fGlowny->lvZnalezione),
            (std::vector<TOkienko>{{"http://a.example/", "-1280", "0", "800", "600"},
                                   {"about:blank", "10", "20", "800", "600"}}));
  EXPECT_TRUE(bledy_.empty());
  OczekujNietknietegoZestawu();

  Uzytkownik::Wpisz(*fGlowny->cbZapiszJako, "Dom");
  Uzytkownik::Kliknij(*fGlowny->bZapisz);
  EXPECT_EQ(Plik(), kZapisanyZestaw +
                        "Dom\r\n2\r\nhttp://a.example/\r\n-1280\r\n0\r\n800\r\n600\r\n"
                        "about:blank\r\n10\r\n20\r\n800\r\n600\r\n");
}

TEST_F(GlownyPrzegladarkiTest, ARefreshThatFailsKeepsTheCompleteRowsOnly) {
  Okno(u"http://a.example/", 0, 0);
  // The address and position can be read before the height fails, yet no partial row for this
  // window may appear. The row read before it stays.
  Okno(u"http://b.example/", 0, 0)->failingCall = "Height";
  fGlowny->PageControl1->SetActivePage(fGlowny->TabSheet1);
  Uzytkownik::Kliknij(*fGlowny->bOdswListeZnalezionych);
  EXPECT_EQ(ListaOkienek::CzytajWiersze(*fGlowny->lvZnalezione),
            (std::vector<TOkienko>{{"http://a.example/", "0", "0", "800", "600"}}));
  EXPECT_EQ(bledy_, (std::vector<std::string>{"Okno w1 nie odpowiada."}));
  OczekujNietknietegoZestawu();
}

TEST_F(GlownyPrzegladarkiTest, WithoutTheCollectionEveryActionSaysSoAndTheFoundListStays) {
  const TOkienko wczesniejszy{"http://earlier.example/", "0", "0", "1", "1"};
  ListaOkienek::DodajWiersz(*fGlowny->lvZnalezione, wczesniejszy);
  dostepne_ = false;
  struct Przycisk {
    TButton* przycisk;
    TTabSheet* zakladka;
  };
  // The refresh button stands on the first tab and the arrange button on the second. The two
  // between them are in Panel3 above the pages, so their tab makes no difference.
  for (const Przycisk& p : {Przycisk{fGlowny->bOdswListeZnalezionych, fGlowny->TabSheet1},
                            Przycisk{fGlowny->bZamknijWszystkie, fGlowny->TabSheet1},
                            Przycisk{fGlowny->bZmWidok, fGlowny->TabSheet1},
                            Przycisk{fGlowny->bUstawOkienka, fGlowny->TabSheet2}}) {
    SCOPED_TRACE(p.przycisk->Name());
    bledy_.clear();
    fGlowny->PageControl1->SetActivePage(p.zakladka);
    Uzytkownik::Kliknij(*p.przycisk);
    EXPECT_EQ(bledy_, (std::vector<std::string>{"Nie można pobrać listy okien."}));
    EXPECT_EQ(ListaOkienek::CzytajWiersze(*fGlowny->lvZnalezione),
              std::vector<TOkienko>{wczesniejszy});
  }
  OczekujNietknietegoZestawu();

  // The next action tries again and, once the collection is there, keeps it.
  dostepne_ = true;
  fGlowny->PageControl1->SetActivePage(fGlowny->TabSheet1);
  Uzytkownik::Kliknij(*fGlowny->bOdswListeZnalezionych);
  Uzytkownik::Kliknij(*fGlowny->bOdswListeZnalezionych);
  // The earlier row survived four failures but goes now, because a refresh that succeeds on an
  // empty collection empties the list.
  EXPECT_EQ(fGlowny->lvZnalezione->Items().Count(), 0);
  // Four failed clicks and the first good refresh make five requests; the second refresh adds
  // none. Opening the window and choosing a set add none either.
  EXPECT_EQ(utworzone_, 5);
}

TEST_F(GlownyPrzegladarkiTest, TheBulkActionsTouchNeitherTheConfigurationNorTheRestoreTab) {
  // Two listed windows and one that is not, all taking messages on the tests' bus.
  MessageWindow pierwsze(101);
  MessageWindow drugie(102);
  MessageWindow nieNaLiscie(103);
  for (const MessageWindow* odbiorca : {&pierwsze, &drugie, &nieNaLiscie}) {
    ASSERT_TRUE(odbiorca->Listening());
  }
  const auto okno = Okno(u"http://a.example/", 0, 0);
  // The handle ties the fake to the message window with the same number, so a close posted to the
  // fake's handle arrives in pierwsze.
  okno->handle = 101;
  okna_->entries.push_back(nullptr);
  Okno(u"about:blank", 0, 0)->handle = 102;

  fGlowny->PageControl1->SetActivePage(fGlowny->TabSheet1);
  Uzytkownik::Kliknij(*fGlowny->bOdswListeZnalezionych);
  Uzytkownik::Kliknij(*fGlowny->bZmWidok);
  Uzytkownik::Kliknij(*fGlowny->bZamknijWszystkie);
  EXPECT_TRUE(bledy_.empty());
  EXPECT_FALSE(okno->addressBar);
  // The second window is "w2" because the null entry holds index 1. Its handle is the last thing
  // asked of any fake, so nothing is called on the windows after that.
  EXPECT_EQ(log_->back(), "w2.HWND");
  EXPECT_EQ(utworzone_, 1) << "the collection is created once and kept";
  OczekujNietknietegoZestawu();

  // Posts from one sender reach each window in the order they were sent, so once a
  // marker posted after the click has arrived, so has everything the click posted.
  constexpr PostedMessage kZnacznik{0, 0, 0};
  constexpr PostedMessage kZamkniecie{WM_SYSCOMMAND, SC_CLOSE, 0};
  // The unlisted window gets the marker too: without it, an empty list could just mean that a
  // stray close had not arrived yet.
  for (const MessageWindow* odbiorca : {&pierwsze, &drugie, &nieNaLiscie}) {
    ASSERT_EQ(
        PostMessageA(odbiorca->Handle(), kZnacznik.message, kZnacznik.wParam, kZnacznik.lParam),
        TRUE);
  }
  for (const MessageWindow* odbiorca : {&pierwsze, &drugie, &nieNaLiscie}) {
    // Runs the event loop while waiting, and returns as soon as the marker is last in the list;
    // the 30 seconds are only the limit.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          const std::vector<PostedMessage> odebrane = odbiorca->Received();
          return !odebrane.empty() && odebrane.back() == kZnacznik;
        },
        30000))
        << "the marker did not reach window " << odbiorca->Handle();
  }
  EXPECT_EQ(pierwsze.Received(), (std::vector<PostedMessage>{kZamkniecie, kZnacznik}));
  EXPECT_EQ(drugie.Received(), (std::vector<PostedMessage>{kZamkniecie, kZnacznik}));
  EXPECT_EQ(nieNaLiscie.Received(), std::vector<PostedMessage>{kZnacznik});
}

TEST_F(GlownyPrzegladarkiTest, ArrangeGivesTheChosenSetToTheBlankWindows) {
  const auto zajete = Okno(u"http://busy.example/", 5, 5);
  const auto puste = Okno(u"about:blank", 0, 0);
  // No page or set is chosen here, as SetUp has already picked "Praca", whose one window is at 1,
  // 2 with size 3 x 4.
  Uzytkownik::Kliknij(*fGlowny->bUstawOkienka);
  EXPECT_TRUE(bledy_.empty());
  EXPECT_EQ(puste->url, u"http://example.com/");
  EXPECT_EQ((std::vector<int>{puste->left, puste->top, puste->width, puste->height}),
            (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(zajete->url, u"http://busy.example/");

  // The first click gave the only blank window an address, so the set now needs one blank window
  // and finds none.
  Uzytkownik::Kliknij(*fGlowny->bUstawOkienka);
  EXPECT_EQ(bledy_, (std::vector<std::string>{"Za mało otwartych okien."}));
}

}  // namespace
