#include "ComWebBrowser.h"

#include "Exceptions.h"
#include "OleCheck.h"
#include "SysUtils.h"

namespace {

// Owns a BSTR and frees it, whatever happens to the call that filled it.
class OwnedString {
 public:
  OwnedString() = default;
  explicit OwnedString(const std::u16string& text)
      : text_(SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                                static_cast<UINT>(text.size()))) {
    if (text_ == nullptr) {
      OleCheck(E_OUTOFMEMORY);
    }
  }
  ~OwnedString() { SysFreeString(text_); }
  OwnedString(const OwnedString&) = delete;
  OwnedString& operator=(const OwnedString&) = delete;

  BSTR* Receive() { return &text_; }
  BSTR Get() const { return text_; }

  // A null BSTR is the empty text.
  std::u16string Text() const {
    return std::u16string(reinterpret_cast<const char16_t*>(text_), SysStringLen(text_));
  }

 private:
  BSTR text_ = nullptr;
};

VARIANT_BOOL ToVariantBool(bool value) {
  return value ? VARIANT_TRUE : VARIANT_FALSE;
}

}  // namespace

ComWebBrowser::ComWebBrowser(Microsoft::WRL::ComPtr<::IWebBrowser2> browser)
    : browser_(std::move(browser)) {}

std::u16string ComWebBrowser::LocationURL() {
  OwnedString url;
  OleCheck(browser_->get_LocationURL(url.Receive()));
  return url.Text();
}

int ComWebBrowser::Left() {
  long value = 0;
  OleCheck(browser_->get_Left(&value));
  return static_cast<int>(value);
}

void ComWebBrowser::SetLeft(int value) {
  OleCheck(browser_->put_Left(value));
}

int ComWebBrowser::Top() {
  long value = 0;
  OleCheck(browser_->get_Top(&value));
  return static_cast<int>(value);
}

void ComWebBrowser::SetTop(int value) {
  OleCheck(browser_->put_Top(value));
}

int ComWebBrowser::Width() {
  long value = 0;
  OleCheck(browser_->get_Width(&value));
  return static_cast<int>(value);
}

void ComWebBrowser::SetWidth(int value) {
  OleCheck(browser_->put_Width(value));
}

int ComWebBrowser::Height() {
  long value = 0;
  OleCheck(browser_->get_Height(&value));
  return static_cast<int>(value);
}

void ComWebBrowser::SetHeight(int value) {
  OleCheck(browser_->put_Height(value));
}

::HWND ComWebBrowser::HWND() {
  SHANDLE_PTR handle = 0;
  OleCheck(browser_->get_HWND(&handle));
  if (handle < 0) {
    throw ERangeError("Uchwyt okna " + IntToStr(handle) + " jest ujemny.");
  }
  return reinterpret_cast<::HWND>(handle);
}

void ComWebBrowser::Navigate2(const std::u16string& url) {
  OwnedString address(url);
  VARIANT target;
  VariantInit(&target);
  target.vt = VT_BSTR;
  target.bstrVal = address.Get();
  // The optional arguments are given as empty variants, as a caller that leaves them out.
  VARIANT empty;
  VariantInit(&empty);
  OleCheck(browser_->Navigate2(&target, &empty, &empty, &empty, &empty));
}

void ComWebBrowser::SetAddressBar(bool visible) {
  OleCheck(browser_->put_AddressBar(ToVariantBool(visible)));
}

void ComWebBrowser::SetStatusBar(bool visible) {
  OleCheck(browser_->put_StatusBar(ToVariantBool(visible)));
}

void ComWebBrowser::SetToolBar(int visible) {
  OleCheck(browser_->put_ToolBar(visible));
}
