#pragma once
// The shapes of the built-in world's bodies (a static slab, a static upright cylinder, a moving
// sphere), found by their shapes, for the benchmarks that build the same world on another engine.
#include <stdexcept>

#include "scene/GLGeomObjects.h"
#include "scene/GLObjects.h"
#include "world/WorldModel.h"

namespace vorlix::bench {

struct TStockShapes {
  const TGLCube& ground;
  const TGLCylinder& pillar;
  const TGLSphere& ball;
};

// Throws std::runtime_error for a world without a static box, a static cylinder and a moving sphere.
inline TStockShapes StockShapes(const TWorldModel& world) {
  const TGLCube* ground = nullptr;
  const TGLCylinder* pillar = nullptr;
  const TGLSphere* ball = nullptr;
  for (const TBodyModel& body : world.bodies) {
    if (body.isStatic && !ground) ground = dynamic_cast<const TGLCube*>(body.object);
    if (body.isStatic && !pillar) pillar = dynamic_cast<const TGLCylinder*>(body.object);
    if (!body.isStatic && !ball) ball = dynamic_cast<const TGLSphere*>(body.object);
  }
  if (!ground || !pillar || !ball)
    throw std::runtime_error("the world has no static box, static cylinder and moving sphere to build again");
  return {*ground, *pillar, *ball};
}

}  // namespace vorlix::bench
