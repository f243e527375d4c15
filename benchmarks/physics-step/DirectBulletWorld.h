#pragma once
// The bench's world and robot written directly against Bullet, with the same bodies, shapes, masses,
// joints, contact settings and weight as our engine interface builds: the yardstick for its cost.
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "StockShapes.h"

class TDirectBulletWorld {
 public:
  // bench: the ground, pillar and ball to build, as the built-in world places them (each upright).
  // hullPoints: the chassis hull's points in the chassis frame.
  TDirectBulletWorld(const vorlix::bench::TStockShapes& bench, const std::vector<glm::vec3>& hullPoints);
  ~TDirectBulletWorld();
  // Sets both wheels spinning at the given angular speeds (rad/s) about their axles; their motors
  // hold those speeds relative to the chassis in every step.
  void SetWheelSpeeds(float left, float right);
  // One step: weight on chassis and ball, the solver step, the poses read out as a scene would.
  void Step(float seconds);
  glm::vec3 ChassisPosition() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};
