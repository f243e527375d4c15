#pragma once
// The physics clock: one frame of the window's clock advances the world by five times the frame's
// real time, in steps of at most 0.01 s.
#include <vector>

// Simulated seconds per second of real time.
inline constexpr float kTimeScale = 5.0f;

// The longest step the engine is given, in seconds of simulated time.
inline constexpr double kLongestStep = 0.01;

// The longest frame the clock advances in full, in seconds of real time: 5 s of simulated time,
// 500 steps. A longer frame means the program was stopped (a suspended machine, a debugger), and
// catching up on all of it would freeze the window; it advances the world by this much only.
inline constexpr double kLongestFrame = 1.0;

// The time steps, in order, that one frame of deltaTime seconds passes to the engine. Always at
// least one step (of 0 s when deltaTime is 0, negative or not a number); single-precision rounding
// of the remaining time can leave a last step of a few nanoseconds. A frame longer than
// kLongestFrame counts as kLongestFrame.
std::vector<float> PhysicsSteps(double deltaTime);
