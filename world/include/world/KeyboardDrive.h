#pragma once
// Keyboard driving: the keys held in one frame become the two wheel commands of that frame.
#include <array>

#include "robot/KVXDiffWheelRobot.h"

// Which keys are down, by virtual-key code ('A' = 0x41 ... 'Z' = 0x5A).
using TKeyDownTable = std::array<bool, 256>;

// Whether any of the six driving keys is down.
bool AnyDrivingKey(const TKeyDownTable& keys);

// Moves value toward target at no more than 500 command units per second of frame time.
void ApproachSpeed(float& value, float target, double deltaTime);

// The frame's commands from the keys: A/Q drive the left wheel back/forward, E/D the right one,
// Z/S both; later rows of that order win within a frame.
TMotorSpeeds DriveCommands(const TKeyDownTable& keys, double deltaTime);
