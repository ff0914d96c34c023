#pragma once

#include <functional>
#include <optional>
#include <string>

class TStringList;

// The configuration file of one run. Its path is fixed when the object is made, so that
// a program file replaced while it runs (a rebuild, an update) still writes where it
// read. A file that exists but was not wholly read is never replaced: writing the lines
// over it would lose what they lack.
class TPlikKonfiguracji {
 public:
  explicit TPlikKonfiguracji(std::string nazwa);

  const std::string& Nazwa() const { return FNazwa; }

  // Replaces the lines with the file's when anything is at the path; nothing there is a
  // fresh start and leaves the lines; either way the temporary files that a killed save
  // left beside it go. Raises the list's EFOpenError when the file cannot be read wholly
  // (unreadable, not a regular file, text cut off by a NUL, in which case the lines hold
  // the text before it); every later write is then refused.
  void Wczytaj(TStringList& linie);

  // Raises EFCreateError, naming the file and why nothing is written, when the file was
  // not wholly read. Called before the lines are changed, so that they stay as they are.
  void SprawdzZapis() const;

  // Writes the lines over the file at once, after SprawdzZapis.
  void Zapisz(const TStringList& linie) const;

  // Runs a step over the lines read from the file. An error about their content (a
  // count that is not a number or is negative, a set cut short), and a value the file
  // cannot keep (EFCreateError), are raised again, of the same class, naming the file.
  void Przetworz(const std::function<void()>& krok) const;

 private:
  std::string FNazwa;
  // Why the file was not wholly read; nothing while it was, or while it did not exist.
  std::optional<std::string> FBladWczytania;
};
