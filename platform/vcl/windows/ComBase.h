#pragma once

// COM's apartment calls, which need <windows.h> before them.
#include "WindowsApi.h"
// clang-format off
#include <objbase.h>
// clang-format on
