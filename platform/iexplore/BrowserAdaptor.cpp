/*
 * Attaches the adaptor to its window, which owns it as QObject parent.
 */
#include "BrowserAdaptor.h"

BrowserAdaptor::BrowserAdaptor(BrowserWindow* window)
    : QDBusAbstractAdaptor(window), window_(window) {}
