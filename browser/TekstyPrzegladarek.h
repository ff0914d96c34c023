#pragma once

// The texts of the browser actions.
namespace Przegladarki::Teksty {

inline constexpr const char* kNieMoznaPobracListyOkien = "Nie można pobrać listy okien.";
inline constexpr const char* kZaMaloOtwartychOkien = "Za mało otwartych okien.";
inline constexpr const char* kPolecenieNowegoOkna =
    "\"C:\\Program Files\\Internet Explorer\\iexplore.exe\" about:blank";

}  // namespace Przegladarki::Teksty
