#pragma once

#include <string_view>

// Whether the connection with the unique name left joined the bus before the one with
// the unique name right. The bus names connections ":A.B" in the order they join,
// counting up; the numbers are compared as numbers, of any length, so that ":1.9" comes
// before ":1.10". A name of another form (no bus daemon gives one) comes after every
// name of that form, ordered by its text, so that the order is still total.
bool JoinedBefore(std::string_view left, std::string_view right);
