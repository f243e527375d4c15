#pragma once
// What the window's frames cost, summed since it opened: the benchmark reads it.
#include <cstdint>

struct TFrameTimings {
  std::int64_t Frames = 0;     // frame clock ticks
  std::int64_t PhysicsNs = 0;  // driving step and physics clock, over all ticks
  std::int64_t Overlays = 0;   // collider overlays drawn
  std::int64_t OverlayNs = 0;  // issuing the overlay's GL calls, over all overlays drawn
};
