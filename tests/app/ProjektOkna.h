#pragma once

#include <gtest/gtest.h>

#include <string>

#include "TRect.h"

// "{left, top, right, bottom}", for the tests' messages.
std::string Tekst(const TRect& granice);

// Whether every edge lies within the slack of the expected one.
::testing::AssertionResult Blisko(const TRect& jest, const TRect& oczekiwane, int zapas);

// The main window's design, in pixels at 96 DPI, scaled to a screen's DPI: exact at 96,
// within a pixel of design x DPI / 96 elsewhere, as the system scales.
struct TProjekt {
  int dpi;

  int Skaluj(int wartosc) const { return (wartosc * dpi + 48) / 96; }
  int Zapas() const { return dpi == 96 ? 0 : 1; }

  // Checks that fGlowny and each of its controls stand where the design puts them, with
  // the window at the outer size given in design pixels.
  void SprawdzUklad(int szerokosc, int wysokosc) const;
};
