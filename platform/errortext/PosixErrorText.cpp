/*
 * Maps errno values to fixed phrases in UTF-8; codes that come to the same thing for the user
 * share one, such as a full disk and a used-up quota.
 */
#include "PosixErrorText.h"

#include <cerrno>
#include <string>

std::string PosixErrorText(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return "brak miejsca na dysku";
    case EACCES:
    case EPERM:
      return "brak uprawnień";
    case EROFS:
      return "system plików jest tylko do odczytu";
    case EISDIR:
      return "w miejscu pliku jest folder";
    case ENOENT:
      return "nie ma takiego pliku ani folderu";
    case ENOTDIR:
      return "część ścieżki nie jest folderem";
    case ELOOP:
      return "zbyt wiele dowiązań symbolicznych";
    case ENAMETOOLONG:
      return "ścieżka jest za długa";
    case EIO:
      return "błąd wejścia-wyjścia";
    case EMFILE:
    // The limit may be this process's own (EMFILE) or the whole system's (ENFILE).
    case ENFILE:
      return "zbyt wiele otwartych plików";
    case ENOMEM:
      return "brak pamięci";
    case EFBIG:
      return "plik jest za duży";
    case ENOEXEC:
      return "plik nie jest programem, który można uruchomić";
    // Linux gives EWOULDBLOCK the same number, so a case for it as well would not compile.
    case EAGAIN:
      return "system chwilowo nie ma zasobów";
    case ENOTCONN:
      return "brak połączenia";
    case EINVAL:
      return "niewłaściwy argument";
    case ETXTBSY:
      return "plik programu jest właśnie zapisywany";
    default:
      // Code 110, for example, ends in "nr 110".
      return "błąd systemu nr " + std::to_string(error);
  }
}
