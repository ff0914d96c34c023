#include "WindowAdaptor.h"

#include "Messages.h"

WindowAdaptor::WindowAdaptor(BrowserWindow* window)
    : QDBusAbstractAdaptor(window), window_(window) {}

void WindowAdaptor::PostMessage(uint message, qulonglong wParam, qlonglong /*lParam*/) {
  // The four low bits of a system command belong to the system.
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0U) == SC_CLOSE) {
    window_->CloseSoon();
  }
}
