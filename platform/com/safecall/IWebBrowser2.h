#pragma once

#include <string>

#include "WinTypes.h"
#include "safecall/IDispatch.h"

namespace Safecall {

// One browser window, with the operations the system calls. Every call may raise
// EOleSysError when the window cannot be reached, and ERangeError when it answers with
// a value outside the type.
class IWebBrowser2 : public IDispatch {
 public:
  // The address the window shows; exactly u"about:blank" while it is blank.
  virtual std::u16string LocationURL() = 0;

  // The frame's position and size in screen pixels.
  virtual int Left() = 0;
  virtual void SetLeft(int value) = 0;
  virtual int Top() = 0;
  virtual void SetTop(int value) = 0;
  virtual int Width() = 0;
  virtual void SetWidth(int value) = 0;
  virtual int Height() = 0;
  virtual void SetHeight(int value) = 0;

  // The frame window's handle.
  virtual ::HWND HWND() = 0;

  // Starts loading the address and returns without waiting for it.
  virtual void Navigate2(const std::u16string& url) = 0;

  virtual void SetAddressBar(bool visible) = 0;
  virtual void SetStatusBar(bool visible) = 0;
  virtual void SetToolBar(int visible) = 0;
};

}  // namespace Safecall
