#pragma once

#include <exdisp.h>
#include <wrl/client.h>

#include <string>

#include "safecall/IWebBrowser2.h"

// One real browser window (IWebBrowser2) in the class library's view: every call is the
// real property or method, texts travel as BSTR and VARIANT, and a failing HRESULT raises
// EOleSysError naming the call and the window by its place in the collection.
class ComWebBrowser : public Safecall::IWebBrowser2 {
 public:
  // index: the window's place in the collection, from 0, for the error messages.
  ComWebBrowser(Microsoft::WRL::ComPtr<::IWebBrowser2> browser, int index);

  std::u16string LocationURL() override;
  int Left() override;
  void SetLeft(int value) override;
  int Top() override;
  void SetTop(int value) override;
  int Width() override;
  void SetWidth(int value) override;
  int Height() override;
  void SetHeight(int value) override;
  // Raises ERangeError for a negative handle.
  ::HWND HWND() override;
  void Navigate2(const std::u16string& url) override;
  void SetAddressBar(bool visible) override;
  void SetStatusBar(bool visible) override;
  void SetToolBar(int visible) override;

 private:
  // Raises EOleSysError for a failing call: what failed, on this window, and why.
  void Check(HRESULT result, const std::string& what);

  Microsoft::WRL::ComPtr<::IWebBrowser2> browser_;
  int index_;
};
