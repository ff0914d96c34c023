#pragma once

#include <QMetaType>
#include <QVariant>
#include <limits>
#include <optional>

// How the values written to a browser window's properties arrive over the bus, for the
// processes that serve the browser interface without QtDBus's adaptors (the Chromium
// bridge, the host): a caller may send any of the bus's integer types.

// An integer of any of the bus's integer types, as long as it fits 64 signed bits.
inline std::optional<qlonglong> IntegerOf(const QVariant& value) {
  switch (value.metaType().id()) {
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
      return value.toLongLong();
    case QMetaType::ULongLong:
      if (value.toULongLong() <= static_cast<qulonglong>(std::numeric_limits<qlonglong>::max())) {
        return value.toLongLong();
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// A boolean, or an integer taken as one (non-zero is true).
inline std::optional<bool> BooleanOf(const QVariant& value) {
  if (value.metaType().id() == QMetaType::Bool) {
    return value.toBool();
  }
  if (const auto number = IntegerOf(value)) {
    return *number != 0;
  }
  return std::nullopt;
}
