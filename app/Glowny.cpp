#include "Glowny.h"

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

  Panel3 = Utworz<TPanel>(this, this, "Panel3", 1);
  Panel3->SetBevelOuter(bvNone);
  Panel3->SetHeight(41);
  Panel3->SetAlign(alTop);

  bZamknijWszystkie = Utworz<TButton>(this, Panel3, "bZamknijWszystkie", 0);
  bZamknijWszystkie->SetBounds(8, 8, 153, 25);
  bZamknijWszystkie->SetCaption("Zamknij wszystkie okienka");
  bZamknijWszystkie->OnClick = [this] { bZamknijWszystkieClick(); };

  bZmWidok = Utworz<TButton>(this, Panel3, "bZmWidok", 1);
  bZmWidok->SetBounds(168, 8, 161, 25);
  bZmWidok->SetCaption("Usuń paski narzędzi i statusu");
  bZmWidok->OnClick = [this] { bZmWidokClick(); };

  PageControl1 = Utworz<TPageControl>(this, this, "PageControl1", 0);
  PageControl1->SetAlign(alClient);

  TabSheet1 = Utworz<TTabSheet>(this, PageControl1, "TabSheet1", 0);
  TabSheet1->SetCaption("Zapisz ustawienia");

  GroupBox1 = Utworz<TGroupBox>(this, TabSheet1, "GroupBox1", 0);
  GroupBox1->SetCaption("Znalezione okienka");
  GroupBox1->SetAlign(alClient);

  lvZnalezione = Utworz<TListView>(this, GroupBox1, "lvZnalezione", 0);
  UstawListe(*lvZnalezione);

  Panel1 = Utworz<TPanel>(this, TabSheet1, "Panel1", 1);
  Panel1->SetBevelOuter(bvNone);
  Panel1->SetHeight(42);
  Panel1->SetAlign(alBottom);

  bOdswListeZnalezionych = Utworz<TButton>(this, Panel1, "bOdswListeZnalezionych", 0);
  bOdswListeZnalezionych->SetBounds(8, 8, 97, 25);
  bOdswListeZnalezionych->SetCaption("Odśwież listę");
  bOdswListeZnalezionych->OnClick = [this] { bOdswListeZnalezionychClick(); };

  bZapisz = Utworz<TButton>(this, Panel1, "bZapisz", 1);
  bZapisz->SetBounds(120, 8, 97, 25);
  bZapisz->SetCaption("Zapisz listę jako:");
  bZapisz->OnClick = [this] { bZapiszClick(); };

  cbZapiszJako = Utworz<TComboBox>(this, Panel1, "cbZapiszJako", 2);
  cbZapiszJako->SetBounds(224, 10, 145, 21);
  cbZapiszJako->SetStyle(csDropDown);
  cbZapiszJako->SetText("Nazwa");

  TabSheet2 = Utworz<TTabSheet>(this, PageControl1, "TabSheet2", 1);
  TabSheet2->SetCaption("Przywróć ustawienia");

  GroupBox2 = Utworz<TGroupBox>(this, TabSheet2, "GroupBox2", 0);
  GroupBox2->SetCaption("Wczytane okienka z konfiguracji");
  GroupBox2->SetAlign(alClient);

  Panel4 = Utworz<TPanel>(this, GroupBox2, "Panel4", 1);
  Panel4->SetBevelOuter(bvNone);
  Panel4->SetHeight(34);
  Panel4->SetAlign(alTop);

  cbWczytane = Utworz<TComboBox>(this, Panel4, "cbWczytane", 0);
  cbWczytane->SetBounds(8, 8, 193, 21);
  cbWczytane->SetStyle(csDropDownList);
  cbWczytane->OnClick = [this] { cbWczytaneClick(); };

  bUsun = Utworz<TButton>(this, Panel4, "bUsun", 1);
  bUsun->SetBounds(208, 6, 75, 25);
  bUsun->SetCaption("Usuń");
  bUsun->OnClick = [this] { bUsunClick(); };

  lvWczytane = Utworz<TListView>(this, GroupBox2, "lvWczytane", 0);
  UstawListe(*lvWczytane);

  Panel2 = Utworz<TPanel>(this, TabSheet2, "Panel2", 1);
  Panel2->SetBevelOuter(bvNone);
  Panel2->SetHeight(42);
  Panel2->SetAlign(alBottom);

  bOtworzOkienka = Utworz<TButton>(this, Panel2, "bOtworzOkienka", 0);
  bOtworzOkienka->SetBounds(8, 8, 97, 25);
  bOtworzOkienka->SetCaption("Otwórz okienka");
  bOtworzOkienka->OnClick = [this] { bOtworzOkienkaClick(); };

  bUstawOkienka = Utworz<TButton>(this, Panel2, "bUstawOkienka", 1);
  bUstawOkienka->SetBounds(120, 8, 97, 25);
  bUstawOkienka->SetCaption("Ustaw okienka");
  bUstawOkienka->OnClick = [this] { bUstawOkienkaClick(); };

  PageControl1->SetActivePage(TabSheet2);

  wWersja = new TWersja(this);
  wWersja->SetName("wWersja");
  wWersja->SetFormatWersji("%d.%d.%d.%d");
}

void TfGlowny::FormCreate() {
  // The list and its file come first: the handlers rely on them even when a later step
  // fails.
  FKonfiguracja = new TStringList();
  FPlikKonfiguracji = new TPlikKonfiguracji(Konfiguracja::NazwaPliku());
  SetCaption(Caption() + " - " + wWersja->PodajWersje(8));
  try {
    FPlikKonfiguracji->Wczytaj(*FKonfiguracja);
  } catch (const EFOpenError&) {
    // Text that a NUL cut short is still listed; the file stays unwritten for the run.
    OdswListeWczytanych();
    throw;
  }
  OdswListeWczytanych();
}

void TfGlowny::FormDestroy() {
  delete FPlikKonfiguracji;
  FPlikKonfiguracji = nullptr;
  delete FKonfiguracja;
  FKonfiguracja = nullptr;
}

void TfGlowny::OdswListeWczytanych() {
  cbWczytane->Items().Clear();
  FPlikKonfiguracji->Przetworz([this] {
    Konfiguracja::PodajNazwy(*FKonfiguracja,
                             [this](const std::string& nazwa) { cbWczytane->Items().Add(nazwa); });
  });
  cbWczytaneClick();
}

void TfGlowny::cbWczytaneClick() {
  lvWczytane->Items().Clear();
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
  lvZnalezione->Items().Clear();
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
