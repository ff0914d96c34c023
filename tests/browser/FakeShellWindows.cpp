#include "FakeShellWindows.h"

#include "CodePage.h"
#include "Exceptions.h"

FakeWebBrowser::FakeWebBrowser(std::string name, std::shared_ptr<std::vector<std::string>> log)
    : name_(std::move(name)), log_(std::move(log)) {}

void FakeWebBrowser::Record(const std::string& call) {
  if (call == failingCall) {
    throw EOleSysError("Okno " + name_ + " nie odpowiada.", -1);
  }
  log_->push_back(name_ + "." + call);
}

std::u16string FakeWebBrowser::LocationURL() {
  Record("LocationURL");
  return url;
}
int FakeWebBrowser::Left() {
  Record("Left");
  return left;
}
void FakeWebBrowser::SetLeft(int value) {
  Record("SetLeft(" + std::to_string(value) + ")");
  left = value;
}
int FakeWebBrowser::Top() {
  Record("Top");
  return top;
}
void FakeWebBrowser::SetTop(int value) {
  Record("SetTop(" + std::to_string(value) + ")");
  top = value;
}
int FakeWebBrowser::Width() {
  Record("Width");
  return width;
}
void FakeWebBrowser::SetWidth(int value) {
  Record("SetWidth(" + std::to_string(value) + ")");
  width = value;
}
int FakeWebBrowser::Height() {
  Record("Height");
  return height;
}
void FakeWebBrowser::SetHeight(int value) {
  Record("SetHeight(" + std::to_string(value) + ")");
  height = value;
}
::HWND FakeWebBrowser::HWND() {
  Record("HWND");
  return reinterpret_cast<::HWND>(handle);
}
void FakeWebBrowser::Navigate2(const std::u16string& address) {
  Record("Navigate2(" + WideToAnsi(address) + ")");
  url = address;
}
void FakeWebBrowser::SetAddressBar(bool visible) {
  Record(std::string("SetAddressBar(") + (visible ? "true" : "false") + ")");
  addressBar = visible;
}
void FakeWebBrowser::SetStatusBar(bool visible) {
  Record(std::string("SetStatusBar(") + (visible ? "true" : "false") + ")");
  statusBar = visible;
}
void FakeWebBrowser::SetToolBar(int visible) {
  Record("SetToolBar(" + std::to_string(visible) + ")");
  toolBar = visible;
}

int FakeShellWindows::Count() {
  ++countReads;
  return static_cast<int>(entries.size());
}

InterfacePtr<IDispatch> FakeShellWindows::Item(int index) {
  if (index < 0 || index >= static_cast<int>(entries.size())) {
    return nullptr;
  }
  return entries[static_cast<std::size_t>(index)];
}
