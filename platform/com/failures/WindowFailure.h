#pragma once

#include <string>

// How a failed call on one browser window reads, on every platform: what failed, on which
// window of the collection, and why, in the words a user reads:
//   "Nie można odczytać właściwości Left okna przeglądarki nr 2: okna już nie ma."
// The bus proxy (bus/) and the COM wrappers (windows/) both word their errors from here.

inline constexpr char kReadFailure[] = "Nie można odczytać właściwości ";
inline constexpr char kWriteFailure[] = "Nie można ustawić właściwości ";
inline constexpr char kNavigateFailure[] = "Nie można wysłać pod nowy adres";

// Why: the window, or the process that served it, has gone.
inline constexpr char kWindowGone[] = "okna już nie ma";
// Why: no answer came in time.
inline constexpr char kWindowNotAnswering[] = "okno nie odpowiada";

// "<what> okna przeglądarki nr <n>", n counting the collection's entries from 1.
inline std::string WindowFailure(const std::string& what, int index) {
  return what + " okna przeglądarki nr " + std::to_string(index + 1);
}
