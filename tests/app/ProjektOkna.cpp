#include "ProjektOkna.h"

#include <cstdlib>
#include <sstream>

#include "Glowny.h"

std::string Tekst(const TRect& granice) {
  std::ostringstream tekst;
  tekst << '{' << granice.Left << ", " << granice.Top << ", " << granice.Right << ", "
        << granice.Bottom << '}';
  return tekst.str();
}

::testing::AssertionResult Blisko(const TRect& jest, const TRect& oczekiwane, int zapas) {
  if (std::abs(jest.Left - oczekiwane.Left) <= zapas &&
      std::abs(jest.Top - oczekiwane.Top) <= zapas &&
      std::abs(jest.Right - oczekiwane.Right) <= zapas &&
      std::abs(jest.Bottom - oczekiwane.Bottom) <= zapas) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << Tekst(jest) << " is not within " << zapas << " of " << Tekst(oczekiwane);
}

void TProjekt::SprawdzUklad(int szerokosc, int wysokosc) const {
  SCOPED_TRACE(std::to_string(dpi) + " DPI, " + std::to_string(szerokosc) + " x " +
               std::to_string(wysokosc));
  const auto oczekuj = [this](const TControl& kontrolka, const TRect& granice) {
    EXPECT_TRUE(Blisko(kontrolka.BoundsRect(), granice, Zapas())) << kontrolka.Name();
  };
  EXPECT_EQ(fGlowny->Width(), Skaluj(szerokosc));
  EXPECT_EQ(fGlowny->Height(), Skaluj(wysokosc));

  // The controls with a place of their own in their parent: left, top, width, height.
  struct Miejsce {
    const TControl* kontrolka;
    const TWinControl* rodzic;
    int x, y, szerokosc, wysokosc;
  };
  const Miejsce miejsca[] = {
      {fGlowny->bZamknijWszystkie, fGlowny->Panel3, 8, 8, 153, 25},
      {fGlowny->bZmWidok, fGlowny->Panel3, 168, 8, 161, 25},
      {fGlowny->bOdswListeZnalezionych, fGlowny->Panel1, 8, 8, 97, 25},
      {fGlowny->bZapisz, fGlowny->Panel1, 120, 8, 97, 25},
      {fGlowny->cbZapiszJako, fGlowny->Panel1, 224, 10, 145, 21},
      {fGlowny->cbWczytane, fGlowny->Panel4, 8, 8, 193, 21},
      {fGlowny->bUsun, fGlowny->Panel4, 208, 6, 75, 25},
      {fGlowny->bOtworzOkienka, fGlowny->Panel2, 8, 8, 97, 25},
      {fGlowny->bUstawOkienka, fGlowny->Panel2, 120, 8, 97, 25},
  };
  for (const Miejsce& miejsce : miejsca) {
    const TControl& kontrolka = *miejsce.kontrolka;
    EXPECT_EQ(kontrolka.Parent(), miejsce.rodzic) << kontrolka.Name();
    const TRect projekt{Skaluj(miejsce.x), Skaluj(miejsce.y),
                        Skaluj(miejsce.x) + Skaluj(miejsce.szerokosc),
                        Skaluj(miejsce.y) + Skaluj(miejsce.wysokosc)};
    if (dynamic_cast<const TComboBox*>(&kontrolka) == nullptr) {
      oczekuj(kontrolka, projekt);
      continue;
    }
    // A closed combo box is as high as its selection field and borders, which the system
    // sizes for the font: a surprise under Wine, where a field for this font is two pixels
    // higher than the design's box. The box asks for the design's height and gets at
    // least it.
    const TRect jest = kontrolka.BoundsRect();
    EXPECT_TRUE(Blisko({jest.Left, jest.Top, jest.Right, jest.Top},
                       {projekt.Left, projekt.Top, projekt.Right, projekt.Top}, Zapas()))
        << kontrolka.Name();
    EXPECT_GE(jest.Height(), projekt.Height() - Zapas()) << kontrolka.Name();
    EXPECT_LE(jest.Height(), projekt.Height() + Skaluj(2) + Zapas()) << kontrolka.Name();
  }

  // The controls aligned to a side of their parent or filling it.
  const TRect klient = fGlowny->ClientRect();
  oczekuj(*fGlowny->Panel3, {0, 0, klient.Width(), Skaluj(41)});
  oczekuj(*fGlowny->PageControl1, {0, Skaluj(41), klient.Width(), klient.Height()});

  // Both pages have the same size, the hidden one included.
  const TRect strona = fGlowny->TabSheet2->BoundsRect();
  EXPECT_EQ(Tekst(fGlowny->TabSheet1->BoundsRect()), Tekst(strona));
  EXPECT_GT(strona.Height(), Skaluj(100));
  const int w = strona.Width();
  const int h = strona.Height();
  oczekuj(*fGlowny->GroupBox1, {0, 0, w, h - Skaluj(42)});
  oczekuj(*fGlowny->Panel1, {0, h - Skaluj(42), w, h});
  oczekuj(*fGlowny->lvZnalezione, fGlowny->GroupBox1->ClientRect());
  oczekuj(*fGlowny->GroupBox2, {0, 0, w, h - Skaluj(42)});
  oczekuj(*fGlowny->Panel2, {0, h - Skaluj(42), w, h});

  // The group box's client area lies inside its frame, below its caption.
  const TRect wnetrze = fGlowny->GroupBox2->ClientRect();
  EXPECT_GT(wnetrze.Top, Skaluj(8));
  EXPECT_GT(wnetrze.Left, 0);
  EXPECT_LT(wnetrze.Right, w);
  oczekuj(*fGlowny->Panel4, {wnetrze.Left, wnetrze.Top, wnetrze.Right, wnetrze.Top + Skaluj(34)});
  oczekuj(*fGlowny->lvWczytane,
          {wnetrze.Left, wnetrze.Top + Skaluj(34), wnetrze.Right, wnetrze.Bottom});
}
