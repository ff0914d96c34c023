#include <gtest/gtest.h>

#include <QApplication>

#include "PrivateBus.h"
#include "TApplication.h"
#include "Uzytkownik.h"

// The window tests drive real widgets on Qt's offscreen platform: no display is needed
// and no window appears on the developer's screen. What the window posts goes to a
// session bus of the tests' own, never to the developer's.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // Started before any test, since the bus library keeps the first address it reads.
  const PrivateBus bus;
  Application->Initialize();
  Application->SetMessageBoxSeam(Uzytkownik::NieoczekiwanePytanie);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
