/*
 * Enters a COM apartment for the object's lifetime and balances only a successful CoInitialize,
 * S_FALSE included, with CoUninitialize.
 */
#include "Apartment.h"

#include <objbase.h>

Apartment::Apartment() : entered_(SUCCEEDED(CoInitialize(nullptr))) {}

Apartment::~Apartment() {
  if (entered_) {
    CoUninitialize();
  }
}

bool Apartment::CurrentIsSingleThreaded() {
  APTTYPE type{};
  APTTYPEQUALIFIER qualifier{};
  return SUCCEEDED(CoGetApartmentType(&type, &qualifier)) &&
         (type == APTTYPE_STA || type == APTTYPE_MAINSTA);
}
