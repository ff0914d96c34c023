#pragma once

#include "ComObj.h"
#include "safecall/IWebBrowser2.h"

using Safecall::IWebBrowser2;
