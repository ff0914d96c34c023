#include "ComWebBrowser.h"

#include "Exceptions.h"
#include "OleCheck.h"
#include "SysUtils.h"
#include "WindowCallCheck.h"
#include "WindowFailure.h"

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

ComWebBrowser::ComWebBrowser(Microsoft::WRL::ComPtr<::IWebBrowser2> browser, int index)
    : browser_(std::move(browser)), index_(index) {}

void ComWebBrowser::Check(HRESULT result, const std::string& what) {
  CheckWindowCall(result, WindowFailure(what, index_), browser_.Get(), IID_IWebBrowser2);
}

std::u16string ComWebBrowser::LocationURL() {
  OwnedString url;
  Check(browser_->get_LocationURL(url.Receive()), std::string(kReadFailure) + "LocationURL");
  return url.Text();
}

int ComWebBrowser::Left() {
  long value = 0;
  Check(browser_->get_Left(&value), std::string(kReadFailure) + "Left");
  return static_cast<int>(value);
}

void ComWebBrowser::SetLeft(int value) {
  Check(browser_->put_Left(value), std::string(kWriteFailure) + "Left");
}

int ComWebBrowser::Top() {
  long value = 0;
  Check(browser_->get_Top(&value), std::string(kReadFailure) + "Top");
  return static_cast<int>(value);
}

void ComWebBrowser::SetTop(int value) {
  Check(browser_->put_Top(value), std::string(kWriteFailure) + "Top");
}

int ComWebBrowser::Width() {
  long value = 0;
  Check(browser_->get_Width(&value), std::string(kReadFailure) + "Width");
  return static_cast<int>(value);
}

void ComWebBrowser::SetWidth(int value) {
  Check(browser_->put_Width(value), std::string(kWriteFailure) + "Width");
}

int ComWebBrowser::Height() {
  long value = 0;
  Check(browser_->get_Height(&value), std::string(kReadFailure) + "Height");
  return static_cast<int>(value);
}

void ComWebBrowser::SetHeight(int value) {
  Check(browser_->put_Height(value), std::string(kWriteFailure) + "Height");
}

::HWND ComWebBrowser::HWND() {
  SHANDLE_PTR handle = 0;
  Check(browser_->get_HWND(&handle), std::string(kReadFailure) + "HWND");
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
  Check(browser_->Navigate2(&target, &empty, &empty, &empty, &empty), kNavigateFailure);
}

void ComWebBrowser::SetAddressBar(bool visible) {
  Check(browser_->put_AddressBar(ToVariantBool(visible)),
        std::string(kWriteFailure) + "AddressBar");
}

void ComWebBrowser::SetStatusBar(bool visible) {
  Check(browser_->put_StatusBar(ToVariantBool(visible)), std::string(kWriteFailure) + "StatusBar");
}

void ComWebBrowser::SetToolBar(int visible) {
  Check(browser_->put_ToolBar(visible), std::string(kWriteFailure) + "ToolBar");
}
