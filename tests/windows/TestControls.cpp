#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "Apartment.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "Glowny.h"
#include "Konfiguracja.h"
#include "TApplication.h"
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
    std::filesystem::remove(Konfiguracja::NazwaPliku());
  }

  void TearDown() override {
    delete fGlowny;
    fGlowny = nullptr;
    delete form_;
    Application->SetMessageBoxSeam(nullptr);
    std::filesystem::remove(Konfiguracja::NazwaPliku());
  }

  static void OpenMainWindow() {
    Application->CreateForm(&fGlowny);
    fGlowny->Show();
    Pump();
  }

  TForm* form_ = nullptr;
  std::vector<TApplication::MessageBoxCall> calls_;
};

TEST_F(ControlsTest, TheMainWindowIsLaidOutAsDesignedAndFollowsItsSize) {
  OpenMainWindow();
  EXPECT_EQ(fGlowny->Caption(), "Kafran - 0.0.0.0");
  EXPECT_TRUE(fGlowny->Visible());
  EXPECT_EQ(fGlowny->PageControl1->ActivePage(), fGlowny->TabSheet2);
  // The outer size as designed, centred on the desktop.
  const int desktopWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int desktopHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  EXPECT_EQ(fGlowny->BoundsRect(),
            (TRect{(desktopWidth - 457) / 2, (desktopHeight - 374) / 2,
                   (desktopWidth - 457) / 2 + 457, (desktopHeight - 374) / 2 + 374}));
  EXPECT_NE(GetWindowLongPtrW(fGlowny->Widget().handle, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

  const auto expect = [](const TControl& control, const TRect& bounds) {
    EXPECT_EQ(control.BoundsRect(), bounds) << control.Name();
  };
  // A closed combo box is as high as its selection field and borders, which the system
  // sizes for the font: a surprise under Wine, where a field for this font is two pixels
  // higher than the design's box. The box asks for the design's height and gets at least it.
  const auto expectBox = [](const TControl& control, const TRect& bounds) {
    const TRect actual = control.BoundsRect();
    EXPECT_EQ((TRect{actual.Left, actual.Top, actual.Right, actual.Top}),
              (TRect{bounds.Left, bounds.Top, bounds.Right, bounds.Top}))
        << control.Name();
    EXPECT_GE(actual.Height(), bounds.Height()) << control.Name();
    EXPECT_LE(actual.Height(), bounds.Height() + 2) << control.Name();
  };
  for (const auto& [width, height] : {std::pair{457, 374}, std::pair{600, 500}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    fGlowny->SetBounds(fGlowny->Left(), fGlowny->Top(), width, height);
    Pump();
    const TRect client = fGlowny->ClientRect();
    const int w0 = client.Width();
    expect(*fGlowny->Panel3, {0, 0, w0, 41});
    expect(*fGlowny->bZamknijWszystkie, {8, 8, 8 + 153, 8 + 25});
    expect(*fGlowny->bZmWidok, {168, 8, 168 + 161, 8 + 25});
    expect(*fGlowny->PageControl1, {0, 41, w0, client.Height()});

    // Both pages have the same size, the hidden one included.
    const TRect page = fGlowny->TabSheet2->BoundsRect();
    EXPECT_EQ(fGlowny->TabSheet1->BoundsRect(), page);
    EXPECT_GT(page.Height(), 100);
    const int w = page.Width();
    const int h = page.Height();
    expect(*fGlowny->GroupBox1, {0, 0, w, h - 42});
    expect(*fGlowny->Panel1, {0, h - 42, w, h});
    expect(*fGlowny->lvZnalezione, fGlowny->GroupBox1->ClientRect());
    expectBox(*fGlowny->cbZapiszJako, {224, 10, 224 + 145, 10 + 21});
    expect(*fGlowny->GroupBox2, {0, 0, w, h - 42});
    expect(*fGlowny->Panel2, {0, h - 42, w, h});
    expect(*fGlowny->bUstawOkienka, {120, 8, 120 + 97, 8 + 25});

    const TRect inside = fGlowny->GroupBox2->ClientRect();
    EXPECT_GT(inside.Top, 8);
    EXPECT_GT(inside.Left, 0);
    EXPECT_LT(inside.Right, w);
    expect(*fGlowny->Panel4, {inside.Left, inside.Top, inside.Right, inside.Top + 34});
    expect(*fGlowny->lvWczytane, {inside.Left, inside.Top + 34, inside.Right, inside.Bottom});
    expectBox(*fGlowny->cbWczytane, {8, 8, 8 + 193, 8 + 21});
  }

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
