/*
 * Runs the one window; a std::exception that escapes is shown, and the exit code stays 0.
 */
#include <exception>

#include "Glowny.h"
#include "TApplication.h"

int main() {
  try {
    Application->Initialize();
    Application->SetTitle("Kafran");
    Application->CreateForm(&fGlowny);
    Application->Run();
  } catch (const std::exception& error) {
    Application->ShowException(error);
  }
  return 0;
}
