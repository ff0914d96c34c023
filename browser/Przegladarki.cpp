#include "Przegladarki.h"

#include <exception>
#include <vector>

#include "BrowserFrames.h"
#include "CoShellWindows.h"
#include "CodePage.h"
#include "Errors.h"
#include "Exceptions.h"
#include "Messages.h"
#include "Processes.h"
#include "SysUtils.h"
#include "TekstyPrzegladarek.h"

namespace Przegladarki {

namespace {

bool JestPuste(IWebBrowser2& okno) {
  return okno.LocationURL() == u"about:blank";
}

// Runs the action on every window of the collection, in index order.
void DlaKazdegoOkna(IShellWindows& okna, const std::function<void(IWebBrowser2&)>& akcja) {
  const int ile = okna.Count();
  for (int i = 0; i < ile; ++i) {
    if (const auto okno = WezOkno(okna, i)) {
      akcja(*okno);
    }
  }
}

}  // namespace

InterfacePtr<IShellWindows> PobierzListeOkien(InterfacePtr<IShellWindows>& listaOkien) {
  if (listaOkien == nullptr) {
    listaOkien = CoShellWindows::Create();
  }
  if (listaOkien == nullptr) {
    throw Exception(Teksty::kNieMoznaPobracListyOkien);
  }
  return listaOkien;
}

InterfacePtr<IWebBrowser2> WezOkno(IShellWindows& okna, int indeks) {
  return InterfaceCast<IWebBrowser2>(okna.Item(indeks));
}

void OdswiezListe(IShellWindows& okna, const std::function<void(const TOkienko&)>& dodajWiersz) {
  // The windows are taken first and then read all together, so that the reads of many
  // windows cost about one wait instead of five each. An entry that ends the walk ends it
  // after the windows before it have been read, as a walk one window at a time would.
  std::vector<InterfacePtr<IWebBrowser2>> wszystkie;
  std::exception_ptr bladWzieciaOkna;
  try {
    const int ile = okna.Count();
    for (int i = 0; i < ile; ++i) {
      if (auto okno = WezOkno(okna, i)) {
        wszystkie.push_back(std::move(okno));
      }
    }
  } catch (...) {
    bladWzieciaOkna = std::current_exception();
  }
  ReadBrowserFrames(wszystkie, [&dodajWiersz](const BrowserFrame& ramka) {
    dodajWiersz({WideToAnsi(ramka.LocationURL), IntToStr(ramka.Left), IntToStr(ramka.Top),
                 IntToStr(ramka.Width), IntToStr(ramka.Height)});
  });
  if (bladWzieciaOkna) {
    std::rethrow_exception(bladWzieciaOkna);
  }
}

void ZamknijWszystkie(IShellWindows& okna) {
  DlaKazdegoOkna(okna,
                 [](IWebBrowser2& okno) { PostMessageA(okno.HWND(), WM_SYSCOMMAND, SC_CLOSE, 0); });
}

void UkryjPaski(IShellWindows& okna) {
  DlaKazdegoOkna(okna, [](IWebBrowser2& okno) {
    okno.SetAddressBar(false);
    okno.SetStatusBar(false);
    okno.SetToolBar(0);
  });
}

void OtworzOkienka(int ile) {
  STARTUPINFOA startInfo{};
  startInfo.cb = sizeof startInfo;
  startInfo.dwFlags = STARTF_USESHOWWINDOW;
  startInfo.wShowWindow = SW_SHOWNOACTIVATE;
  for (int i = 0; i < ile; ++i) {
    std::string polecenie = Teksty::kPolecenieNowegoOkna;
    PROCESS_INFORMATION proces{};
    if (!CreateProcessA(nullptr, polecenie.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startInfo, &proces)) {
      RaiseLastOSError();
    }
    CloseHandle(proces.hThread);
    CloseHandle(proces.hProcess);
  }
}

void UstawOkienka(IShellWindows& okna, const std::vector<TOkienko>& wiersze) {
  // One scan position for the whole action, only ever moving down, so that no blank
  // window is given two rows.
  int j = CheckedAdd(okna.Count(), -1);
  for (const TOkienko& wiersz : wiersze) {
    // Each window's address is read once: a second read costs a call, and a window that
    // changed in between would be taken as missing.
    InterfacePtr<IWebBrowser2> okno;
    bool pusty = false;
    while (j >= 0 && !pusty) {
      okno = WezOkno(okna, j);
      --j;
      pusty = okno != nullptr && JestPuste(*okno);
    }
    if (!pusty) {
      throw Exception(Teksty::kZaMaloOtwartychOkien);
    }
    okno->Navigate2(AnsiToWide(wiersz.Adres));
    okno->SetLeft(StrToInt(wiersz.X));
    okno->SetTop(StrToInt(wiersz.Y));
    okno->SetWidth(StrToInt(wiersz.Szer));
    okno->SetHeight(StrToInt(wiersz.Wys));
  }
}

}  // namespace Przegladarki
