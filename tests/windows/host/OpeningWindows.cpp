/*
 * Catches whatever opening a single window raises and hands it back as a value.
 */
#include "OpeningWindows.h"

#include "Przegladarki.h"

CapturedError OpenOneWindow() {
  return CaptureError([] { Przegladarki::OtworzOkienka(1); });
}
