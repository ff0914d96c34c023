#pragma once

#include <cstdint>

#include "WinTypes.h"

// How a resource sits in the executable. Each resource is one record in the section
// kafran_resources; the linker gathers the records of all linked objects back to back and
// marks the section's bounds, where FindResourceA looks. The records have one size and
// one alignment, so that they lie as an array with no gaps between them.
struct alignas(16) ResourceRecord {
  WORD type;
  WORD id;
  DWORD size;
  const std::uint8_t* bytes;
};

// The resource types this program stores.
inline constexpr WORD kResourceTypeVersion = 16;

// Declares a record as a resource of the executable:
//   KAFRAN_RESOURCE const ResourceRecord kRecord{type, id, size, bytes};
// The object that holds it must be linked into the executable itself: an object in a
// static library that nothing refers to is left out by the linker, and its resources
// with it.
#define KAFRAN_RESOURCE \
  alignas(ResourceRecord) __attribute__((section("kafran_resources"), used, retain))
