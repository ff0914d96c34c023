#pragma once

// The common controls' declarations, which need <windows.h> before them.
#include "WindowsApi.h"
// clang-format off
#include <commctrl.h>
// clang-format on
