/*
 * Turns a posted message that IsCloseMessage recognises into a deferred close of the window.
 */
#include "WindowAdaptor.h"

#include "BusProtocol.h"

WindowAdaptor::WindowAdaptor(BrowserWindow* window)
    : QDBusAbstractAdaptor(window), window_(window) {}

void WindowAdaptor::PostMessage(uint message, qulonglong wParam, qlonglong /*lParam*/) {
  if (IsCloseMessage(message, wParam)) {
    window_->CloseSoon();
  }
}
