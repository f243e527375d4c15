#pragma once
// The hull meshes of the sample robots in data/robots/, made here rather than downloaded. Each is
// designed in the robot frame (Y up, axle along Z, x forward; the robot adds (-2, 3, 0) to the
// file's first mesh) and written in the coordinates its robot file declares (Scale, Up), so that
// reading it back gives the designed hull.
#include <glm/vec4.hpp>

#include "tools/File3DSWriter.h"
#include "tools/MeshWriters.h"

// A small round robot (wheels of radius 3, 16 apart): a disc of radius 6.5 from y 2 to 5 with a
// chamfered top to y 6.5, centred on the robot origin. File: +Y up, scale 1.
TTriangleMesh MakeRoundHullMesh();
inline const glm::vec4 kRoundHullColour{0.15f, 0.35f, 0.8f, 1.0f};

// A long robot (wheels of radius 4, 40 apart): a slab 52 long and 30 wide, x -32..20, with a
// pointed nose, from y 2.5 to 7, and a narrower roof to y 8.5. File: +Z up, in tenths (scale 10),
// as a CAD tool would export it.
TTriangleMesh MakeLongHullMesh();
inline constexpr float kLongHullScale = 10.0f;

// The 3DS writer's mesh as a plain triangle mesh, in the same coordinates.
TTriangleMesh ToTriangleMesh(const T3DSMesh& mesh);
