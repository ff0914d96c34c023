#include "TApplication.h"

#include "ComBase.h"
#include "CommonControls.h"
#include "ControlWidget.h"
#include "CursorOverride.h"

// What the application started, to stop it again at the end of Run.
struct TApplication::Toolkit {
  // The thread's COM apartment (single-threaded, as the shell's objects expect).
  bool comStarted = false;
};

TApplication::TApplication(TComponent* owner)
    : TComponent(owner), toolkit_(std::make_unique<Toolkit>()) {}

TApplication::~TApplication() {
  DestroyForms();
}

void TApplication::Initialize() {
  if (!toolkit_->comStarted) {
    // S_FALSE, when the program started the apartment already, is counted all the same.
    toolkit_->comStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  }
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES;
  InitCommonControlsEx(&controls);
}

void TApplication::Run() {
  if (mainForm_ != nullptr) {
    mainForm_->Show();
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      if (!HandleDialogKey(message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
  }
  // The forms hold COM objects, released before the apartment ends.
  DestroyForms();
  if (toolkit_->comStarted) {
    toolkit_->comStarted = false;
    CoUninitialize();
  }
}

void TApplication::PushCursor(Cursor cursor) {
  CursorOverride::Push(cursor == Cursor::Busy ? IDC_WAIT : IDC_ARROW);
}

void TApplication::PopCursor() {
  CursorOverride::Pop();
}

int TApplication::ShowMessageBox(const std::string& text, const std::string& caption, int flags) {
  // The box belongs to the window in front, so that it stays above a form that is always
  // on top.
  HWND owner = GetActiveWindow();
  if (owner == nullptr && mainForm_ != nullptr && mainForm_->Visible()) {
    owner = mainForm_->Widget().handle;
  }
  // The system's text is UTF-8, the ANSI code page the manifest sets.
  return ::MessageBoxA(owner, text.c_str(), caption.c_str(), static_cast<UINT>(flags));
}
