#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Apartment.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "Glowny.h"
#include "TApplication.h"
#include "TemporaryFolder.h"
#include "windows/CommonControls.h"
#include "windows/ControlWidget.h"

// The class library's Win32 controls under the real user32 and common controls: the main
// window's design, its tab order, the one dispatch point, and what the user's input runs.

namespace {

// Hands the queued messages to their windows as the application's loop does, the program's
// own keys first.
void Pump() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (!HandleDialogKey(message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

// A key pressed and let go over the window with the focus, through the message queue.
void PressKey(WORD key) {
  HWND focus = GetFocus();
  ASSERT_NE(focus, nullptr) << "No window has the focus.";
  PostMessageW(focus, WM_KEYDOWN, key, 1);
  PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
  Pump();
}

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Initialize();
    Application->SetTitle("Kafran");
    Application->SetMessageBoxSeam([this](const TApplication::MessageBoxCall& call) {
      calls_.push_back(call);
      return IDOK;
    });
    TfGlowny::UstawPlikKonfiguracji(folder_.PathOf("kafran.txt"));
  }

  void TearDown() override {
    delete fGlowny;
    fGlowny = nullptr;
    delete form_;
    Application->SetMessageBoxSeam(nullptr);
    TfGlowny::UstawPlikKonfiguracji("");
  }

  static void OpenMainWindow() {
    Application->CreateForm(&fGlowny);
    fGlowny->Show();
    Pump();
  }

  TemporaryFolder folder_{"kafran-controls"};
  TForm* form_ = nullptr;
  std::vector<TApplication::MessageBoxCall> calls_;
};

// The DPI the test's Wine prefix gives its screen (tests/windows/CMakeLists.txt).
int ScreenDpi() {
  const char* dpi = std::getenv("KAFRAN_TEST_DPI");
  return dpi == nullptr ? 96 : std::atoi(dpi);
}

std::string Text(const TRect& bounds) {
  std::ostringstream text;
  text << '{' << bounds.Left << ", " << bounds.Top << ", " << bounds.Right << ", " << bounds.Bottom
       << '}';
  return text.str();
}

// Whether every edge is within the slack of the expected one.
::testing::AssertionResult Near(const TRect& actual, const TRect& expected, int slack) {
  if (std::abs(actual.Left - expected.Left) <= slack &&
      std::abs(actual.Top - expected.Top) <= slack &&
      std::abs(actual.Right - expected.Right) <= slack &&
      std::abs(actual.Bottom - expected.Bottom) <= slack) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << Text(actual) << " is not within " << slack << " of " << Text(expected);
}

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

// The design's pixels at a DPI: exact at 96, within a pixel of design x DPI / 96 elsewhere.
struct Design {
  int dpi;
  int Scaled(int value) const { return MulDiv(value, dpi, 96); }
  int Slack() const { return dpi == 96 ? 0 : 1; }
  // The designed bounds x, y, width, height, scaled.
  TRect Bounds(int x, int y, int width, int height) const {
    return {Scaled(x), Scaled(y), Scaled(x) + Scaled(width), Scaled(y) + Scaled(height)};
  }

  // Every designed bound, the font and the list columns of the main window at this DPI,
  // with the window at the outer size given in design pixels.
  void Check(int width, int height) const {
    std::ostringstream trace;
    trace << dpi << " DPI, " << width << " x " << height;
    SCOPED_TRACE(trace.str());
    const auto expect = [this](const TControl& control, const TRect& bounds) {
      EXPECT_TRUE(Near(control.BoundsRect(), bounds, Slack())) << control.Name();
    };
    // A closed combo box is as high as its selection field and borders, which the system
    // sizes for the font: a surprise under Wine, where a field for this font is two pixels
    // higher than the design's box. The box asks for the design's height and gets at least it.
    const auto expectBox = [this](const TControl& control, const TRect& bounds) {
      const TRect actual = control.BoundsRect();
      EXPECT_TRUE(Near({actual.Left, actual.Top, actual.Right, actual.Top},
                       {bounds.Left, bounds.Top, bounds.Right, bounds.Top}, Slack()))
          << control.Name();
      EXPECT_GE(actual.Height(), bounds.Height() - Slack()) << control.Name();
      EXPECT_LE(actual.Height(), bounds.Height() + Scaled(2) + Slack()) << control.Name();
    };
    EXPECT_EQ(fGlowny->Width(), Scaled(width));
    EXPECT_EQ(fGlowny->Height(), Scaled(height));
    const TRect client = fGlowny->ClientRect();
    const int w0 = client.Width();
    expect(*fGlowny->Panel3, {0, 0, w0, Scaled(41)});
    expect(*fGlowny->bZamknijWszystkie, Bounds(8, 8, 153, 25));
    expect(*fGlowny->bZmWidok, Bounds(168, 8, 161, 25));
    expect(*fGlowny->PageControl1, {0, Scaled(41), w0, client.Height()});

    // Both pages have the same size, the hidden one included.
    const TRect page = fGlowny->TabSheet2->BoundsRect();
    EXPECT_EQ(Text(fGlowny->TabSheet1->BoundsRect()), Text(page));
    EXPECT_GT(page.Height(), Scaled(100));
    const int w = page.Width();
    const int h = page.Height();
    expect(*fGlowny->GroupBox1, {0, 0, w, h - Scaled(42)});
    expect(*fGlowny->Panel1, {0, h - Scaled(42), w, h});
    expect(*fGlowny->lvZnalezione, fGlowny->GroupBox1->ClientRect());
    expectBox(*fGlowny->cbZapiszJako, Bounds(224, 10, 145, 21));
    expect(*fGlowny->GroupBox2, {0, 0, w, h - Scaled(42)});
    expect(*fGlowny->Panel2, {0, h - Scaled(42), w, h});
    expect(*fGlowny->bUstawOkienka, Bounds(120, 8, 97, 25));

    const TRect inside = fGlowny->GroupBox2->ClientRect();
    EXPECT_GT(inside.Top, Scaled(8));
    EXPECT_GT(inside.Left, 0);
    EXPECT_LT(inside.Right, w);
    expect(*fGlowny->Panel4, {inside.Left, inside.Top, inside.Right, inside.Top + Scaled(34)});
    expect(*fGlowny->lvWczytane,
           {inside.Left, inside.Top + Scaled(34), inside.Right, inside.Bottom});
    expectBox(*fGlowny->cbWczytane, Bounds(8, 8, 193, 21));
    expect(*fGlowny->bUsun, Bounds(208, 6, 75, 25));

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
  const Design design{ScreenDpi()};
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
  EXPECT_EQ(Text(fGlowny->BoundsRect()),
            Text({(desktopWidth - width) / 2, (desktopHeight - height) / 2,
                  (desktopWidth - width) / 2 + width, (desktopHeight - height) / 2 + height}));
  EXPECT_NE(GetWindowLongPtrW(fGlowny->Widget().handle, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  // The program's icon, for the window's corner, the taskbar and Alt+Tab.
  HWND window = fGlowny->Widget().handle;
  const auto icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICON));
  EXPECT_NE(icon, nullptr);
  EXPECT_EQ(icon, LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1)));

  design.Check(457, 374);
  fGlowny->SetBounds(fGlowny->Left(), fGlowny->Top(), design.Scaled(600), design.Scaled(500));
  Pump();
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
  std::vector<std::string> layout = {Text(fGlowny->BoundsRect())};
  std::vector<TWinControl*> controls;
  fGlowny->GetTabOrderList(controls);
  for (const TWinControl* control : controls) {
    std::ostringstream line;
    line << control->Name() << ' ' << Text(control->BoundsRect()) << " font "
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
  Pump();
}

TEST_F(ControlsTest, TheMainWindowScalesWhenItsDpiChangesAndComesBackUnchanged) {
  OpenMainWindow();
  const Design before{ScreenDpi()};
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

TEST_F(ControlsTest, TabGoesThroughTheControlsInTheDesignedOrder) {
  OpenMainWindow();
  // The second page is shown; the first page's controls are out of reach.
  const std::vector<std::string> order = {
      "PageControl1",  "lvWczytane",        "cbWczytane", "bUsun",       "bOtworzOkienka",
      "bUstawOkienka", "bZamknijWszystkie", "bZmWidok",   "PageControl1"};
  std::vector<std::string> visited;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const TWinControl* active = fGlowny->ActiveControl();
    visited.push_back(active == nullptr ? "(none)" : active->Name());
    PressKey(VK_TAB);
  }
  EXPECT_EQ(visited, order);
}

TEST_F(ControlsTest, AHandlersErrorIsShownOnceUnderTheBusyCursorAndTheNextClickRunsAgain) {
  Application->CreateForm(&form_);
  form_->SetBounds(0, 0, 300, 200);
  auto* button = new TButton(form_);
  button->SetParent(form_);
  button->SetBounds(10, 10, 100, 25);
  int runs = 0;
  HCURSOR during = nullptr;
  button->OnClick = [&] {
    ++runs;
    during = GetCursor();
    throw EConvertError("Zła liczba.");
  };
  form_->Show();
  Pump();
  for (int click = 1; click <= 2; ++click) {
    // A click as the button reports it to its parent.
    SendMessageW(button->Widget().handle, BM_CLICK, 0, 0);
    Pump();
    EXPECT_EQ(runs, click);
    ASSERT_EQ(calls_.size(), static_cast<std::size_t>(click));
    EXPECT_EQ(calls_.back().Text, "Zła liczba.");
    EXPECT_EQ(calls_.back().Caption, "Kafran");
    EXPECT_EQ(calls_.back().Flags, MB_OK | MB_ICONERROR);
  }
  EXPECT_EQ(during, LoadCursorA(nullptr, IDC_WAIT));
  EXPECT_NE(GetCursor(), LoadCursorA(nullptr, IDC_WAIT));
}

TEST_F(ControlsTest, AComboBoxReportsTheUsersChoicesAndNotTheCodes) {
  Application->CreateForm(&form_);
  form_->SetBounds(0, 0, 300, 200);
  auto* box = new TComboBox(form_);
  box->SetParent(form_);
  box->SetBounds(10, 10, 150, 21);
  box->SetStyle(csDropDownList);
  int clicks = 0;
  box->OnClick = [&] { ++clicks; };
  box->Items().Add("Zażółć");
  box->Items().Add("gęślą jaźń");
  box->SetItemIndex(0);
  EXPECT_EQ(clicks, 0);
  form_->Show();
  Pump();
  SetFocus(box->Widget().handle);
  PressKey(VK_DOWN);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(box->ItemIndex(), 1);
  EXPECT_EQ(box->Text(), "gęślą jaźń");
  std::wstring shown(64, L'\0');
  shown.resize(static_cast<std::size_t>(
      GetWindowTextW(box->Widget().handle, shown.data(), static_cast<int>(shown.size()))));
  EXPECT_EQ(shown, L"gęślą jaźń");
  box->Items().BeginUpdate();
  box->Items().Clear();
  box->Items().Add("Dom");
  EXPECT_EQ(SendMessageW(box->Widget().handle, CB_GETCOUNT, 0, 0), 2) << "shown before the end";
  box->Items().EndUpdate();
  EXPECT_EQ(SendMessageW(box->Widget().handle, CB_GETCOUNT, 0, 0), 1);
  EXPECT_EQ(box->ItemIndex(), -1);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, AnEditableComboBoxKeepsItsTypedTextWhileItsEntriesChange) {
  Application->CreateForm(&form_);
  auto* box = new TComboBox(form_);
  box->SetParent(form_);
  box->SetText("Wpisany tekst");
  box->Items().Add("Praca");
  box->Items().Clear();
  box->Items().BeginUpdate();
  box->Items().Add("Dom");
  box->Items().EndUpdate();
  EXPECT_EQ(box->Text(), "Wpisany tekst");
  EXPECT_EQ(box->ItemIndex(), -1);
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
