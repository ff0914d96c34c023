#pragma once

#include <memory>
#include <string>

#include "IShellWindows.h"
#include "TButton.h"
#include "TComboBox.h"
#include "TForm.h"
#include "TGroupBox.h"
#include "TListView.h"
#include "TPageControl.h"
#include "TPanel.h"
#include "TTabSheet.h"
#include "Wersja.h"

class TPlikKonfiguracji;
class TStringList;

// The program's one window: it captures the open browser windows into a list, saves that
// list as a named set in the configuration file, shows a saved set, deletes it, and opens
// and arranges browser windows after it.
class TfGlowny : public TForm {
 public:
  // Builds the window's controls; TApplication::CreateForm then runs FormCreate.
  explicit TfGlowny(TComponent* owner);
  ~TfGlowny() override;

  TPanel* Panel3;
  TButton* bZamknijWszystkie;
  TButton* bZmWidok;
  TPageControl* PageControl1;
  TTabSheet* TabSheet1;
  TGroupBox* GroupBox1;
  TListView* lvZnalezione;
  TPanel* Panel1;
  TButton* bOdswListeZnalezionych;
  TButton* bZapisz;
  TComboBox* cbZapiszJako;
  TTabSheet* TabSheet2;
  TGroupBox* GroupBox2;
  TPanel* Panel4;
  TComboBox* cbWczytane;
  TButton* bUsun;
  TListView* lvWczytane;
  TPanel* Panel2;
  TButton* bOtworzOkienka;
  TButton* bUstawOkienka;
  TWersja* wWersja;

  // Test seam: while set, the windows made from now on keep their sets in this file
  // instead of the one beside the program, so that tests never share a file; an empty name
  // gives that one back.
  static void UstawPlikKonfiguracji(std::string nazwa);

  // Puts the file version into the caption and loads the configuration file.
  void FormCreate();
  void FormDestroy();

  // Refills the chooser with the saved sets' names, then empties the shown set.
  void OdswListeWczytanych();

  // Shows the windows of the set chosen in cbWczytane.
  void cbWczytaneClick();
  // Saves the found windows under the name typed in cbZapiszJako and writes the file.
  void bZapiszClick();
  // Deletes the chosen set once the user confirms, and writes the file.
  void bUsunClick();

  // The actions on the browser windows.
  void bZamknijWszystkieClick();
  void bZmWidokClick();
  void bOdswListeZnalezionychClick();
  void bOtworzOkienkaClick();
  void bUstawOkienkaClick();

 private:
  // The configuration file's lines and the file they were read from, its path fixed for
  // the run: created in FormCreate, freed in FormDestroy.
  std::unique_ptr<TStringList> FKonfiguracja;
  std::unique_ptr<TPlikKonfiguracji> FPlikKonfiguracji;
  // The shell's collection of browser windows: got on first use, released with the window.
  InterfacePtr<IShellWindows> FShellWindows;
};

extern TfGlowny* fGlowny;
