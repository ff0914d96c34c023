#pragma once

// The texts of the browser actions.
namespace Przegladarki::Teksty {

inline constexpr const char* nieMoznaPobracListyOkien = "Nie można pobrać listy okien.";
inline constexpr const char* zaMaloOtwartychOkien = "Za mało otwartych okien.";
inline constexpr const char* polecenieNowegoOkna =
    "\"C:\\Program Files\\Internet Explorer\\iexplore.exe\" about:blank";

}  // namespace Przegladarki::Teksty
