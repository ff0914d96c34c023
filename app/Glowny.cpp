#include "Glowny.h"

#include <exception>
#include <memory>

#include "Dialogs.h"
#include "Exceptions.h"
#include "Konfiguracja.h"
#include "ListaOkienek.h"
#include "PlikKonfiguracji.h"
#include "Przegladarki.h"
#include "TApplication.h"
#include "TStringList.h"

TfGlowny* fGlowny = nullptr;

namespace {

// The configuration file the test seam gives, or empty for the one beside the program.
std::string& PlikZastepczy() {
  static std::string plik;
  return plik;
}

// Holds back a list's display while it lives: what changed meanwhile shows at once when it
// goes, also when the changes stop half-way on an error.
template <class TLista>
class TWstrzymanyWidok {
 public:
  explicit TWstrzymanyWidok(TLista& lista) : FLista(lista) { FLista.BeginUpdate(); }
  // An error of the list's own goes on to the user, unless one is on its way there already.
  ~TWstrzymanyWidok() noexcept(false) {
    if (std::uncaught_exceptions() == FBledy) {
      FLista.EndUpdate();
      return;
    }
    try {
      FLista.EndUpdate();
    } catch (...) {
      // The error already on its way is the one the user sees.
    }
  }
  TWstrzymanyWidok(const TWstrzymanyWidok&) = delete;
  TWstrzymanyWidok& operator=(const TWstrzymanyWidok&) = delete;

 private:
  TLista& FLista;
  int FBledy = std::uncaught_exceptions();
};

// Makes a control of the window, named and put into its parent.
template <class TKontrolka>
TKontrolka* Utworz(TComponent* wlasciciel, TWinControl* rodzic, const char* nazwa, int kolejnosc) {
  auto* kontrolka = new TKontrolka(wlasciciel);
  kontrolka->SetName(nazwa);
  kontrolka->SetParent(rodzic);
  kontrolka->SetTabOrder(kolejnosc);
  return kontrolka;
}

// Both window lists look and behave alike.
void UstawListe(TListView& lista) {
  struct Kolumna {
    const char* naglowek;
    int szerokosc;
    TAlignment wyrownanie;
  };
  static constexpr Kolumna kKolumny[] = {{"Adres", 250, taLeftJustify},
                                         {"x", 40, taRightJustify},
                                         {"y", 40, taRightJustify},
                                         {"szer", 40, taRightJustify},
                                         {"wys", 40, taRightJustify}};
  for (const Kolumna& kolumna : kKolumny) {
    TListColumn* nowa = lista.Columns().Add();
    nowa->SetCaption(kolumna.naglowek);
    nowa->SetWidth(kolumna.szerokosc);
    nowa->SetAlignment(kolumna.wyrownanie);
  }
  lista.SetAlign(alClient);
  lista.SetRowSelect(true);
  lista.SetReadOnly(true);
  lista.SetColumnClick(false);
  lista.SetAllocBy(32);
}

// A panel of the design: no bevel, aligned to a side of its parent, of the given height.
TPanel* UtworzPanel(TComponent* wlasciciel, TWinControl* rodzic, const char* nazwa, int kolejnosc,
                    TAlign strona, int wysokosc) {
  auto* panel = Utworz<TPanel>(wlasciciel, rodzic, nazwa, kolejnosc);
  panel->SetBevelOuter(bvNone);
  panel->SetHeight(wysokosc);
  panel->SetAlign(strona);
  return panel;
}

// The window's buttons as its design gives them: the field, the panel they sit on, name,
// tab order, place and size, text and click handler.
struct TPrzycisk {
  TButton* TfGlowny::*pole;
  TPanel* TfGlowny::*panel;
  const char* nazwa;
  int kolejnosc;
  int x;
  int y;
  int szerokosc;
  int wysokosc;
  const char* napis;
  void (TfGlowny::*klik)();
};
constexpr TPrzycisk kPrzyciski[] = {
    {&TfGlowny::bZamknijWszystkie, &TfGlowny::Panel3, "bZamknijWszystkie", 0, 8, 8, 153, 25,
     "Zamknij wszystkie okienka", &TfGlowny::bZamknijWszystkieClick},
    {&TfGlowny::bZmWidok, &TfGlowny::Panel3, "bZmWidok", 1, 168, 8, 161, 25,
     "Usuń paski narzędzi i statusu", &TfGlowny::bZmWidokClick},
    {&TfGlowny::bOdswListeZnalezionych, &TfGlowny::Panel1, "bOdswListeZnalezionych", 0, 8, 8, 97,
     25, "Odśwież listę", &TfGlowny::bOdswListeZnalezionychClick},
    {&TfGlowny::bZapisz, &TfGlowny::Panel1, "bZapisz", 1, 120, 8, 97, 25,
     "Zapisz listę jako:", &TfGlowny::bZapiszClick},
    {&TfGlowny::bUsun, &TfGlowny::Panel4, "bUsun", 1, 208, 6, 75, 25, "Usuń",
     &TfGlowny::bUsunClick},
    {&TfGlowny::bOtworzOkienka, &TfGlowny::Panel2, "bOtworzOkienka", 0, 8, 8, 97, 25,
     "Otwórz okienka", &TfGlowny::bOtworzOkienkaClick},
    {&TfGlowny::bUstawOkienka, &TfGlowny::Panel2, "bUstawOkienka", 1, 120, 8, 97, 25,
     "Ustaw okienka", &TfGlowny::bUstawOkienkaClick},
};

// Makes the buttons of the design that sit on the panel, in the design's order.
void UtworzPrzyciski(TfGlowny& okno, TPanel* TfGlowny::*panel) {
  for (const TPrzycisk& projekt : kPrzyciski) {
    if (projekt.panel != panel) {
      continue;
    }
    TButton* przycisk = Utworz<TButton>(&okno, okno.*panel, projekt.nazwa, projekt.kolejnosc);
    przycisk->SetBounds(projekt.x, projekt.y, projekt.szerokosc, projekt.wysokosc);
    przycisk->SetCaption(projekt.napis);
    przycisk->OnClick = [&okno, klik = projekt.klik] { (okno.*klik)(); };
    okno.*projekt.pole = przycisk;
  }
}

}  // namespace

TfGlowny::TfGlowny(TComponent* owner) : TForm(owner) {
  SetName("fGlowny");
  SetCaption("Kafran");
  SetBounds(0, 0, 457, 374);
  SetPosition(poDesktopCenter);
  SetFormStyle(fsStayOnTop);
  SetFont({"MS Sans Serif", 11});
  OnCreate = [this] { FormCreate(); };
  OnDestroy = [this] { FormDestroy(); };

  Panel3 = UtworzPanel(this, this, "Panel3", 1, alTop, 41);
  UtworzPrzyciski(*this, &TfGlowny::Panel3);

  PageControl1 = Utworz<TPageControl>(this, this, "PageControl1", 0);
  PageControl1->SetAlign(alClient);

  TabSheet1 = Utworz<TTabSheet>(this, PageControl1, "TabSheet1", 0);
  TabSheet1->SetCaption("Zapisz ustawienia");

  GroupBox1 = Utworz<TGroupBox>(this, TabSheet1, "GroupBox1", 0);
  GroupBox1->SetCaption("Znalezione okienka");
  GroupBox1->SetAlign(alClient);

  lvZnalezione = Utworz<TListView>(this, GroupBox1, "lvZnalezione", 0);
  UstawListe(*lvZnalezione);

  Panel1 = UtworzPanel(this, TabSheet1, "Panel1", 1, alBottom, 42);
  UtworzPrzyciski(*this, &TfGlowny::Panel1);

  cbZapiszJako = Utworz<TComboBox>(this, Panel1, "cbZapiszJako", 2);
  cbZapiszJako->SetBounds(224, 10, 145, 21);
  cbZapiszJako->SetStyle(csDropDown);
  cbZapiszJako->SetText("Nazwa");

  TabSheet2 = Utworz<TTabSheet>(this, PageControl1, "TabSheet2", 1);
  TabSheet2->SetCaption("Przywróć ustawienia");

  GroupBox2 = Utworz<TGroupBox>(this, TabSheet2, "GroupBox2", 0);
  GroupBox2->SetCaption("Wczytane okienka z konfiguracji");
  GroupBox2->SetAlign(alClient);

  Panel4 = UtworzPanel(this, GroupBox2, "Panel4", 1, alTop, 34);

  cbWczytane = Utworz<TComboBox>(this, Panel4, "cbWczytane", 0);
  cbWczytane->SetBounds(8, 8, 193, 21);
  cbWczytane->SetStyle(csDropDownList);
  cbWczytane->OnClick = [this] { cbWczytaneClick(); };

  UtworzPrzyciski(*this, &TfGlowny::Panel4);

  lvWczytane = Utworz<TListView>(this, GroupBox2, "lvWczytane", 0);
  UstawListe(*lvWczytane);

  Panel2 = UtworzPanel(this, TabSheet2, "Panel2", 1, alBottom, 42);
  UtworzPrzyciski(*this, &TfGlowny::Panel2);

  PageControl1->SetActivePage(TabSheet2);

  wWersja = new TWersja(this);
  wWersja->SetName("wWersja");
  wWersja->SetFormatWersji("%d.%d.%d.%d");
}

TfGlowny::~TfGlowny() = default;

void TfGlowny::UstawPlikKonfiguracji(std::string nazwa) {
  PlikZastepczy() = std::move(nazwa);
}

void TfGlowny::FormCreate() {
  // The list and its file come first: the handlers rely on them even when a later step
  // fails.
  FKonfiguracja = std::make_unique<TStringList>();
  FPlikKonfiguracji = std::make_unique<TPlikKonfiguracji>(
      PlikZastepczy().empty() ? Konfiguracja::NazwaPliku() : PlikZastepczy());
  SetCaption(Caption() + " - " + wWersja->PodajWersje(8));
  try {
    FPlikKonfiguracji->Wczytaj(*FKonfiguracja);
  } catch (EFOpenError& blad) {
    // Text that a NUL cut short is still listed; the file stays unwritten for the run. The
    // NUL is named first, before any set it cut short: it is the cause.
    try {
      OdswListeWczytanych();
    } catch (const Exception& skutek) {
      blad.SetMessage(blad.Message() + " " + skutek.Message());
    }
    throw;
  }
  OdswListeWczytanych();
}

void TfGlowny::FormDestroy() {
  FPlikKonfiguracji.reset();
  FKonfiguracja.reset();
}

void TfGlowny::OdswListeWczytanych() {
  {
    // The chooser shows the names once they are all in: one by one, 100,000 names took
    // seven times as long.
    TComboBoxStrings& nazwy = cbWczytane->Items();
    const TWstrzymanyWidok wstrzymany(nazwy);
    nazwy.Clear();
    FPlikKonfiguracji->Przetworz([this, &nazwy] {
      Konfiguracja::PodajNazwy(*FKonfiguracja,
                               [&nazwy](const std::string& nazwa) { nazwy.Add(nazwa); });
    });
  }
  cbWczytaneClick();
}

void TfGlowny::cbWczytaneClick() {
  TListItems& wiersze = lvWczytane->Items();
  const TWstrzymanyWidok wstrzymany(wiersze);
  wiersze.Clear();
  const int wybrany = cbWczytane->ItemIndex();
  if (wybrany < 0) {
    return;
  }
  FPlikKonfiguracji->Przetworz([this, wybrany] {
    const auto pozycja =
        Konfiguracja::ZnajdzZestaw(*FKonfiguracja, cbWczytane->Items().Strings(wybrany));
    if (!pozycja) {
      return;
    }
    for (const TOkienko& okienko : Konfiguracja::CzytajOkienka(*FKonfiguracja, *pozycja)) {
      ListaOkienek::DodajWiersz(*lvWczytane, okienko);
    }
  });
}

void TfGlowny::bZapiszClick() {
  FPlikKonfiguracji->SprawdzZapis();
  const std::vector<TOkienko> okienka = ListaOkienek::CzytajWiersze(*lvZnalezione);
  FPlikKonfiguracji->Przetworz([this, &okienka] {
    Konfiguracja::ZapiszZestaw(*FKonfiguracja, cbZapiszJako->Text(), okienka);
  });
  OdswListeWczytanych();
  FPlikKonfiguracji->Zapisz(*FKonfiguracja);
}

void TfGlowny::bUsunClick() {
  const int wybrany = cbWczytane->ItemIndex();
  if (wybrany < 0) {
    return;
  }
  FPlikKonfiguracji->SprawdzZapis();
  if (Application->MessageBox("Usunąć?", "Potwierdź", MB_YESNO | MB_ICONWARNING) != IDYES) {
    return;
  }
  bool usuniety = false;
  FPlikKonfiguracji->Przetworz([this, wybrany, &usuniety] {
    const auto pozycja =
        Konfiguracja::ZnajdzZestaw(*FKonfiguracja, cbWczytane->Items().Strings(wybrany));
    if (pozycja) {
      Konfiguracja::UsunZestaw(*FKonfiguracja, *pozycja);
      usuniety = true;
    }
  });
  if (!usuniety) {
    return;
  }
  OdswListeWczytanych();
  FPlikKonfiguracji->Zapisz(*FKonfiguracja);
}

void TfGlowny::bZamknijWszystkieClick() {
  Przegladarki::ZamknijWszystkie(*Przegladarki::PobierzListeOkien(FShellWindows));
}

void TfGlowny::bZmWidokClick() {
  Przegladarki::UkryjPaski(*Przegladarki::PobierzListeOkien(FShellWindows));
}

void TfGlowny::bOdswListeZnalezionychClick() {
  const auto okna = Przegladarki::PobierzListeOkien(FShellWindows);
  TListItems& wiersze = lvZnalezione->Items();
  const TWstrzymanyWidok wstrzymany(wiersze);
  wiersze.Clear();
  Przegladarki::OdswiezListe(*okna, [this](const TOkienko& okienko) {
    ListaOkienek::DodajWiersz(*lvZnalezione, okienko);
  });
}

void TfGlowny::bOtworzOkienkaClick() {
  Przegladarki::OtworzOkienka(lvWczytane->Items().Count());
}

void TfGlowny::bUstawOkienkaClick() {
  const auto okna = Przegladarki::PobierzListeOkien(FShellWindows);
  Przegladarki::UstawOkienka(*okna, ListaOkienek::CzytajWiersze(*lvWczytane));
}
