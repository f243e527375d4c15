#pragma once
// The hull of the test robot: a chassis body with a rounded nose at +X and a sloping rear,
// topped by a cabin. Coordinates are those of the file; the robot adds (-2, 3, 0) to them, which
// puts the hull at x -16..8, y 3..11, z -10..10 of the robot frame: above the casters' tops
// (y = 2) and clear of the wheels (|z| >= 11.5).
#include <cstdint>
#include <vector>

#include "tools/File3DSWriter.h"

// The one mesh, "Chassis", with smoothing groups: the rounded body shades smoothly, its end caps
// and each face of the cabin are shaded flat.
T3DSMesh MakeRobotHullMesh();

// The bytes of robot3.3ds.
std::vector<std::uint8_t> MakeRobotHull3DS();
