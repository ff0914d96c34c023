#include <gtest/gtest.h>

#include <QApplication>

#include "TApplication.h"
#include "Uzytkownik.h"

// The window tests drive real widgets on Qt's offscreen platform: no display is needed
// and no window appears on the developer's screen.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  Application->Initialize();
  Application->SetMessageBoxSeam(Uzytkownik::NieoczekiwanePytanie);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
