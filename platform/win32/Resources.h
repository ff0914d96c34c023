#pragma once

#include "WinTypes.h"

#ifdef _WIN32

// FindResourceA, LoadResource, SizeofResource, LockResource, MAKEINTRESOURCEA and
// RT_VERSION are the system's own; the version resource comes from windres.

#else

#include <cstdint>

#include "resources/ResourceRecord.h"

// The resources stored in the executable itself, looked up as on Windows: find a
// resource by type and name, load it, then lock it to reach its bytes. A program
// linked without resources has none.

// A resource type or name given by number: the number passed where a text is expected.
inline const char* MAKEINTRESOURCEA(WORD id) {
  return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(id));
}

// A macro, as on Windows, because the conversion to a pointer is not a constant that an
// inline variable could hold without initialising it at start-up.
#define RT_VERSION MAKEINTRESOURCEA(kResourceTypeVersion)

// The resource of the given type and name in the module (nullptr or this executable's
// handle). Type and name are numbers made by MAKEINTRESOURCEA or texts of the form
// "#16"; the resources here have numbers only, so any other text finds nothing.
// Returns nullptr with the last error set when there is no such resource.
HRSRC FindResourceA(HMODULE module, const char* name, const char* type);

// The handle of a found resource's bytes, or nullptr with the last error set when the
// resource is not one that FindResourceA gave.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);

// The size in bytes of a found resource, or 0 with the last error set when the resource
// is not one that FindResourceA gave.
DWORD SizeofResource(HMODULE module, HRSRC resource);

// The first of a loaded resource's bytes, which are read-only; nullptr for nullptr.
const void* LockResource(HGLOBAL loaded);

#endif
