/*
 * Turns windows into list rows and back, passing the texts on without parsing or checking the
 * numbers.
 */
#include "ListaOkienek.h"

namespace ListaOkienek {

void DodajWiersz(TListView& lista, const TOkienko& okienko) {
  TListItem* wiersz = lista.Items().Add();
  wiersz->SetCaption(okienko.Adres);
  // CzytajWiersze reads sub-items 0 to 3 back by position, so a change to this order must be made
  // there too.
  wiersz->SubItems().Add(okienko.X);
  wiersz->SubItems().Add(okienko.Y);
  wiersz->SubItems().Add(okienko.Szer);
  wiersz->SubItems().Add(okienko.Wys);
}

std::vector<TOkienko> CzytajWiersze(const TListView& lista) {
  std::vector<TOkienko> okienka;
  for (int i = 0; i < lista.Items().Count(); ++i) {
    const TListItem& wiersz = *lista.Items().Item(i);
    const TSubItems& liczby = wiersz.SubItems();
    okienka.push_back({wiersz.Caption(), liczby.Strings(0), liczby.Strings(1), liczby.Strings(2),
                       liczby.Strings(3)});
  }
  return okienka;
}

}  // namespace ListaOkienek
