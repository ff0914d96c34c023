#pragma once

#include <QString>
#include <QVariant>
#include <optional>

// How the values of a browser window's properties read in the browsers the host serves,
// shared by every window the host puts there; what the bus carries is BusValues.h's.

// The bars Internet Explorer has, as the browser shows them: an address bar and a tool
// bar, no status bar and no menu bar. Neither Firefox nor Chromium lets an extension
// change one window's bars. Nothing for a name that is not a bar.
std::optional<bool> BarShown(const QString& property);

// A bar's value as the bus carries it: ToolBar is a number, the others booleans.
QVariant BarValue(const QString& property, bool shown);

// The names of the bar properties, in the order a listing gives them.
const QStringList& BarProperties();

// A text from the browser, cut to a length a message box can show, or to the length
// given.
QString Shortened(const QString& text, int longest = 200);
