#pragma once
// The bench built from its files: the scene description (the stored one by default), the ground,
// pillar and ball bodies made from it, and the robot from its description. What vorlix-sim runs and
// what the Python package drives.
#include <memory>
#include <string>

#include "world/RobotDescription.h"
#include "world/SceneDescription.h"
#include "world/TestWorld.h"

struct TBench {
  // Throws what reading the scene description and building the robot throw (each names its file).
  // scenePath empty: the stored scene.
  TBench(const std::string& scenePath, const TRobotDescription& robot);

  // Declared first so that it outlives the world, whose robot points into its scene.
  std::unique_ptr<TStoredScene> scene;
  std::unique_ptr<TTestWorld> world;
};
