#pragma once

#include "safecall/IDispatch.h"

// COM's basics as the system's code sees them: HRESULT, E_FAIL, and the class library's view of
// IUnknown and IDispatch with counted references (safecall/IDispatch.h).
#ifdef _WIN32
#include "WinTypes.h"
#else
#include <cstdint>

using HRESULT = std::int32_t;
// An unspecified failure.
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005U);
#endif

using Safecall::IDispatch;
using Safecall::IUnknown;
