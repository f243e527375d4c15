/*
 * Loads the stored or given scene, creates the physics world, then makes the bodies and the robot
 * from the scene.
 */
#include "world/Bench.h"

TBench::TBench(const std::string& scenePath, const TRobotDescription& robot)
    : scene(scenePath.empty() ? LoadStoredScene() : LoadSceneDescription(scenePath)),
      world(std::make_unique<TTestWorld>()) {
  const TBenchObjects objects = BenchObjects(*scene);
  world->CreateWorldBodies(objects.ground, objects.pillar, objects.ball);
  world->CreateRobot(scene->Scene(), robot);
}
