#pragma once

#include <QString>
#include <string>

// The system's text is bytes in the ANSI code page, which is UTF-8 here. Bytes that are
// not UTF-8 show as U+FFFD; the controls keep the bytes themselves wherever they are read
// back, so nothing is lost by showing them.
inline QString ToQString(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string FromQString(const QString& text) {
  return text.toUtf8().toStdString();
}
