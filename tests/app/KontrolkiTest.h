#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Dialogs.h"
#include "TApplication.h"
#include "TForm.h"
#include "Uzytkownik.h"

// A bare form with the controls each test puts on it; message boxes are answered here
// and remembered.
class KontrolkiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->SetTitle("Tytuł");
    Application->SetMessageBoxSeam([this](const TApplication::MessageBoxCall& pytanie) {
      pytania_.push_back(pytanie);
      return IDOK;
    });
    Application->CreateForm(&okno_);
    okno_->SetBounds(0, 0, 300, 200);
  }

  void TearDown() override {
    delete okno_;
    Application->SetMessageBoxSeam(Uzytkownik::NieoczekiwanePytanie);
  }

  TForm* okno_ = nullptr;
  std::vector<TApplication::MessageBoxCall> pytania_;
};
