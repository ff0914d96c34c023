#pragma once

#include "CapturedError.h"

// "Otwórz okienka" for one window, as the system's code calls it, and what it raised. A
// file of its own: the system's view of COM and the real interfaces the host's tests use
// go by the same names.
CapturedError OpenOneWindow();
