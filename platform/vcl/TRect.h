#pragma once

// A rectangle in pixels: the left and top edges and the edges just past the right and
// bottom, as the class library gives control bounds.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }

  bool operator==(const TRect&) const = default;
};
