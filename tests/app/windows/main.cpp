#include <gtest/gtest.h>

#include "TApplication.h"
#include "Uzytkownik.h"

// The window tests start the application as the program does, once, before any window: the
// thread's apartment and the common controls' classes. No message box may wait for a user
// who is not there.
int main(int argc, char** argv) {
  Application->Initialize();
  Application->SetMessageBoxSeam(Uzytkownik::NieoczekiwanePytanie);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
