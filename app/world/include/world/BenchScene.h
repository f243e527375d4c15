#pragma once
// The bench's physical scene objects built in code: the ground slab, the pillar and the ball under a
// group at the world origin, with the sizes and colours of the window's stored scene. The headless
// runner, the tests and the benchmarks build the world from these.
#include <memory>

#include "scene/GLScene.h"

class TGLDummyCube;
class TGLCube;
class TGLSphere;
class TGLCylinder;

struct TBenchScene {
  TGLScene scene;
  TGLDummyCube* worldOrigin = nullptr;
  TGLCube* ground = nullptr;      // 500 x 10 x 500, top face at y = 0
  TGLSphere* ball = nullptr;      // radius 8, centre (40, 10, 0)
  TGLCylinder* pillar = nullptr;  // radius 5, height 2, centre (40, 1, 0)
};

std::unique_ptr<TBenchScene> MakeBenchScene();
