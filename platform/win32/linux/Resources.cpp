#include "Resources.h"

#include <cerrno>
#include <span>
#include <string_view>

#include "Errors.h"
#include "Modules.h"

// The bounds of the section that KAFRAN_RESOURCE fills, defined by the linker. They are
// weak so that a program with no resource still links; both are then null.
extern "C" {
extern const ResourceRecord __start_kafran_resources[] __attribute__((weak, visibility("hidden")));
extern const ResourceRecord __stop_kafran_resources[] __attribute__((weak, visibility("hidden")));
}

namespace {

std::span<const ResourceRecord> Records() {
  if (__start_kafran_resources == nullptr) {
    return {};
  }
  return {__start_kafran_resources, __stop_kafran_resources};
}

bool IsThisModule(HMODULE module) {
  return module == nullptr || module == GetModuleHandle(nullptr);
}

// The number a type or name stands for: a small value in place of a pointer, or a text
// "#" followed by decimal digits. Anything else names a resource by text, which this
// platform does not store.
bool ResourceNumber(const char* typeOrName, WORD& number) {
  const auto value = reinterpret_cast<std::uintptr_t>(typeOrName);
  if (value <= 0xFFFF) {
    number = static_cast<WORD>(value);
    return true;
  }
  const std::string_view text(typeOrName);
  if (text.size() < 2 || text.front() != '#') {
    return false;
  }
  std::uint32_t parsed = 0;
  for (const char digit : text.substr(1)) {
    if (digit < '0' || digit > '9') {
      return false;
    }
    parsed = parsed * 10 + static_cast<std::uint32_t>(digit - '0');
    if (parsed > 0xFFFF) {
      return false;
    }
  }
  number = static_cast<WORD>(parsed);
  return true;
}

// The record behind a handle, or nullptr when the handle is not one of ours. Records are
// few, so a walk costs nothing and trusts no pointer arithmetic on a foreign handle.
const ResourceRecord* RecordOf(HMODULE module, HRSRC resource) {
  if (IsThisModule(module)) {
    for (const ResourceRecord& record : Records()) {
      if (reinterpret_cast<HRSRC>(const_cast<ResourceRecord*>(&record)) == resource) {
        return &record;
      }
    }
  }
  SetLastError(EINVAL);
  return nullptr;
}

}  // namespace

HRSRC FindResourceA(HMODULE module, const char* name, const char* type) {
  if (!IsThisModule(module)) {
    SetLastError(EINVAL);
    return nullptr;
  }
  WORD typeNumber = 0;
  WORD nameNumber = 0;
  if (ResourceNumber(type, typeNumber) && ResourceNumber(name, nameNumber)) {
    for (const ResourceRecord& record : Records()) {
      if (record.type == typeNumber && record.id == nameNumber) {
        return reinterpret_cast<HRSRC>(const_cast<ResourceRecord*>(&record));
      }
    }
  }
  SetLastError(ENOENT);
  return nullptr;
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  const ResourceRecord* record = RecordOf(module, resource);
  if (record == nullptr) {
    return nullptr;
  }
  return reinterpret_cast<HGLOBAL>(const_cast<std::uint8_t*>(record->bytes));
}

DWORD SizeofResource(HMODULE module, HRSRC resource) {
  const ResourceRecord* record = RecordOf(module, resource);
  return record == nullptr ? 0 : record->size;
}

const void* LockResource(HGLOBAL loaded) {
  return loaded;
}
