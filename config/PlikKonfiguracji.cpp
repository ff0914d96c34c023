#include "PlikKonfiguracji.h"

#include "Exceptions.h"
#include "SysUtils.h"
#include "TStringList.h"

TPlikKonfiguracji::TPlikKonfiguracji(std::string nazwa) : FNazwa(std::move(nazwa)) {}

void TPlikKonfiguracji::Wczytaj(TStringList& linie) {
  // Loaded even when the file is missing, so that the temporary files of a killed save go
  // in any case. A folder at the path is not a missing file: loading it raises, and so
  // blocks writes.
  try {
    linie.LoadFromFile(FNazwa);
  } catch (const EFOpenError& blad) {
    if (!FileExists(FNazwa) && !DirectoryExists(FNazwa)) {
      return;
    }
    FBladWczytania = blad.Message();
    throw;
  }
}

void TPlikKonfiguracji::SprawdzZapis() const {
  if (FBladWczytania) {
    throw EFCreateError("Nic nie zapisano: plik „" + FNazwa +
                        "” nie został przy starcie wczytany w całości, a zapis zastąpiłby to, "
                        "czego nie wczytano. Przyczyna: " +
                        *FBladWczytania);
  }
}

void TPlikKonfiguracji::Zapisz(const TStringList& linie) const {
  SprawdzZapis();
  linie.SaveToFile(FNazwa);
}

void TPlikKonfiguracji::Przetworz(const std::function<void()>& krok) const {
  const auto nazwijPlik = [this](Exception& blad) {
    blad.SetMessage("Plik „" + FNazwa + "” jest uszkodzony. " + blad.Message());
  };
  try {
    krok();
  } catch (EConvertError& blad) {
    nazwijPlik(blad);
    throw;
  } catch (EStringListError& blad) {
    nazwijPlik(blad);
    throw;
  } catch (ERangeError& blad) {
    nazwijPlik(blad);
    throw;
  } catch (EFCreateError& blad) {
    blad.SetMessage("Nie można zapisać pliku „" + FNazwa + "”. " + blad.Message() +
                    " Plik nie został zmieniony.");
    throw;
  }
}
