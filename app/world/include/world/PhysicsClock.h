#pragma once
// The physics clock: one frame of the window's clock advances the world by five times the frame's
// real time, in steps of at most 0.01 s.
#include <vector>

// The time steps, in order, that one frame of deltaTime seconds passes to the engine. Always at
// least one step (of 0 s when deltaTime is 0); single-precision rounding of the remaining time can
// leave a last step of a few nanoseconds.
std::vector<float> PhysicsSteps(double deltaTime);
