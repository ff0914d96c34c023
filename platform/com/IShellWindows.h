#pragma once

#include "ComObj.h"
#include "safecall/IShellWindows.h"

using Safecall::IShellWindows;
