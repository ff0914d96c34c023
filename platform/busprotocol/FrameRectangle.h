#pragma once

// A browser window's frame in screen pixels, negative coordinates included, and its four
// edges as Kafran writes them, one call each.
struct FrameRectangle {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  friend bool operator==(const FrameRectangle&, const FrameRectangle&) = default;
};

enum class FrameEdge { Left, Top, Width, Height };
