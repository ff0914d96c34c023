#pragma once

// The bus errors a placement answers with, beside the window protocol's own.

// The desktop lets no program place windows: a position read or written would be false.
inline constexpr char kNoPlacementError[] = "pl.kafran.InternetExplorer.Error.NoPlacement";
// The compositor did not answer, or gave no window that is this browser window.
inline constexpr char kCompositorError[] = "pl.kafran.InternetExplorer.Error.Compositor";
