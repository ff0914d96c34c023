#include "Apartment.h"

#include <objbase.h>

Apartment::Apartment() : entered_(SUCCEEDED(CoInitialize(nullptr))) {}

Apartment::~Apartment() {
  if (entered_) {
    CoUninitialize();
  }
}
