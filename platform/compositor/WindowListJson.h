#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "Frame.h"

// The list of windows our GNOME Shell extension and our KWin script give, as JSON: an
// array of {"id", "pid", "title", "x", "y", "width", "height", "maximized", "sequence"}.
// Nothing when the text is not such an array.
std::optional<QList<CompositorWindow>> WindowsFromJson(const QString& json);
