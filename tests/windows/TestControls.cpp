#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Apartment.h"
#include "Glowny.h"
#include "ProjektOkna.h"
#include "TApplication.h"
#include "TemporaryFolder.h"
#include "Uzytkownik.h"
#include "windows/CommonControls.h"
#include "windows/ControlWidget.h"

// What only Windows has to show of the main window, under the real user32 and common
// controls: its place, icon and style, its font and columns at the screen's DPI, and its
// scaling when the DPI changes. The design's bounds, the tab order, the handlers' errors
// and the combo boxes are tested once for every toolkit (tests/app/).

namespace {

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override { TfGlowny::UstawPlikKonfiguracji(folder_.PathOf("kafran.txt")); }

  void TearDown() override {
    delete fGlowny;
    fGlowny = nullptr;
    TfGlowny::UstawPlikKonfiguracji("");
  }

  static void OpenMainWindow() {
    Application->CreateForm(&fGlowny);
    Uzytkownik::Pokaz(*fGlowny);
  }

  TemporaryFolder folder_{"kafran-controls"};
};

// The height of the font a control shows, in pixels.
int FontHeight(const TControl& control) {
  auto* font = reinterpret_cast<HFONT>(SendMessageW(control.Widget().handle, WM_GETFONT, 0, 0));
  LOGFONTW face{};
  return GetObjectW(font, sizeof face, &face) == sizeof face ? -face.lfHeight : 0;
}

std::vector<int> ColumnWidths(const TListView& list) {
  std::vector<int> widths;
  widths.reserve(static_cast<std::size_t>(list.Columns().Count()));
  for (int column = 0; column < list.Columns().Count(); ++column) {
    widths.push_back(static_cast<int>(
        SendMessageW(list.Widget().handle, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0)));
  }
  return widths;
}

// The main window's design at a DPI: the bounds every toolkit keeps, then the font and the
// list columns, which Windows scales with them.
struct Design {
  int dpi;
  int Scaled(int value) const { return TProjekt{dpi}.Skaluj(value); }
  int Slack() const { return TProjekt{dpi}.Zapas(); }

  // With the window at the outer size given in design pixels.
  void Check(int width, int height) const {
    TProjekt{dpi}.SprawdzUklad(width, height);
    SCOPED_TRACE(std::to_string(dpi) + " DPI");
    for (const TControl* control : {static_cast<const TControl*>(fGlowny->bZapisz),
                                    static_cast<const TControl*>(fGlowny->cbWczytane),
                                    static_cast<const TControl*>(fGlowny->lvZnalezione)}) {
      EXPECT_NEAR(FontHeight(*control), Scaled(11), Slack()) << control->Name();
    }
    for (const TListView* list : {fGlowny->lvZnalezione, fGlowny->lvWczytane}) {
      const std::vector<int> widths = ColumnWidths(*list);
      const std::vector<int> designed = {250, 40, 40, 40, 40};
      ASSERT_EQ(widths.size(), designed.size()) << list->Name();
      for (std::size_t column = 0; column < widths.size(); ++column) {
        EXPECT_NEAR(widths[column], Scaled(designed[column]), Slack())
            << list->Name() << " column " << column;
      }
    }
  }
};

// Run at 96 DPI (exact) and again in a prefix at 192 (every bound doubled within a pixel).
TEST_F(ControlsTest, TheMainWindowIsLaidOutAsDesignedAtTheScreensDpiAndFollowsItsSize) {
  OpenMainWindow();
  const Design design{Uzytkownik::DpiEkranu()};
  ASSERT_EQ(GetDpiForWindow(fGlowny->Widget().handle), static_cast<UINT>(design.dpi))
      << "The prefix's screen is not at the DPI the test was told.";
  EXPECT_EQ(fGlowny->Caption(), "Kafran - 0.0.0.0");
  EXPECT_TRUE(fGlowny->Visible());
  EXPECT_EQ(fGlowny->PageControl1->ActivePage(), fGlowny->TabSheet2);
  // The outer size as designed, centred on the desktop.
  const int desktopWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int desktopHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  const int width = design.Scaled(457);
  const int height = design.Scaled(374);
  EXPECT_EQ(Tekst(fGlowny->BoundsRect()),
            Tekst({(desktopWidth - width) / 2, (desktopHeight - height) / 2,
                   (desktopWidth - width) / 2 + width, (desktopHeight - height) / 2 + height}));
  EXPECT_NE(GetWindowLongPtrW(fGlowny->Widget().handle, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  // The program's icon, for the window's corner, the taskbar and Alt+Tab.
  HWND window = fGlowny->Widget().handle;
  const auto icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICON));
  EXPECT_NE(icon, nullptr);
  EXPECT_EQ(icon, LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1)));

  design.Check(457, 374);
  fGlowny->SetBounds(fGlowny->Left(), fGlowny->Top(), design.Scaled(600), design.Scaled(500));
  Uzytkownik::Pokaz(*fGlowny);
  design.Check(600, 500);

  // The numbers sit right in their columns, the address left.
  HWND list = fGlowny->lvWczytane->Widget().handle;
  const std::vector<int> expected = {LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_RIGHT, LVCFMT_RIGHT,
                                     LVCFMT_RIGHT};
  for (int column = 0; column < 5; ++column) {
    LVCOLUMNW entry{};
    entry.mask = LVCF_FMT;
    ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&entry)));
    EXPECT_EQ(entry.fmt & LVCFMT_JUSTIFYMASK, expected[static_cast<std::size_t>(column)])
        << "column " << column;
  }
}

// Everything the main window shows, to compare before and after.
std::vector<std::string> Layout() {
  std::vector<std::string> layout = {Tekst(fGlowny->BoundsRect())};
  std::vector<TWinControl*> controls;
  fGlowny->GetTabOrderList(controls);
  for (const TWinControl* control : controls) {
    std::ostringstream line;
    line << control->Name() << ' ' << Tekst(control->BoundsRect()) << " font "
         << FontHeight(*control);
    layout.push_back(line.str());
  }
  for (const TListView* list : {fGlowny->lvZnalezione, fGlowny->lvWczytane}) {
    for (const int width : ColumnWidths(*list)) {
      std::ostringstream line;
      line << list->Name() << " column " << width;
      layout.push_back(line.str());
    }
  }
  return layout;
}

// The window moved to a monitor of another DPI, and back: the system's WM_DPICHANGED
// with the outer bounds it suggests.
void ChangeDpi(int dpi, const RECT& suggested) {
  SendMessageW(fGlowny->Widget().handle, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
               reinterpret_cast<LPARAM>(&suggested));
  Uzytkownik::Pokaz(*fGlowny);
}

TEST_F(ControlsTest, TheMainWindowScalesWhenItsDpiChangesAndComesBackUnchanged) {
  OpenMainWindow();
  const Design before{Uzytkownik::DpiEkranu()};
  const std::vector<std::string> original = Layout();
  const TRect bounds = fGlowny->BoundsRect();

  // A quarter more, as from a 100 % screen to a 125 % one (or 200 % to 250 %, which still
  // fits the prefix's screen). Scaled up and down again, every value comes back exactly;
  // down and up again, one may come back a pixel off, as in the class library.
  const Design after{before.dpi * 5 / 4};
  ChangeDpi(after.dpi, {bounds.Left, bounds.Top, bounds.Left + after.Scaled(457),
                        bounds.Top + after.Scaled(374)});
  after.Check(457, 374);

  ChangeDpi(before.dpi, {bounds.Left, bounds.Top, bounds.Right, bounds.Bottom});
  EXPECT_EQ(Layout(), original);
}

TEST(Application, InitializeEntersTheApartmentAndClosingTheMainFormEndsRun) {
  Application->Initialize();
  EXPECT_TRUE(Apartment::CurrentIsSingleThreaded());
  TForm* main = nullptr;
  Application->CreateForm(&main);
  ASSERT_EQ(Application->MainForm(), main);
  bool destroyed = false;
  main->OnDestroy = [&] { destroyed = true; };
  // The user closes the window once the loop runs.
  PostMessageW(main->Widget().handle, WM_SYSCOMMAND, SC_CLOSE, 0);
  Application->Run();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(Application->MainForm(), nullptr);
  EXPECT_EQ(Application->ComponentCount(), 0);
}

}  // namespace
