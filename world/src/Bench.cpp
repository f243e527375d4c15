/*
 * Turns a request into a world that is ready to step. LoadRequestedWorld reads the model and lays
 * the request's own choices over it; TBench then takes the model over and builds the bodies and
 * robots from it, asking for a camera sampler only when some robot has a camera.
 */
#include "world/Bench.h"

TWorldModel LoadRequestedWorld(const TWorldRequest& request) {
  TWorldModel model = request.worldPath.empty() && !request.scenePath.empty() ? LoadSceneAsWorld(request.scenePath)
                                                                              : LoadWorldModel(request.worldPath);
  // Robots without a source name get the stock description here, before the request's robot file
  // replaces the first robot's description, whatever it was.
  for (TRobotModel& robot : model.robots)
    if (robot.description.sourceName.empty()) robot.description = StockRobotDescription(request.meshPath);
  if (!request.robotPath.empty()) model.robots.front().description = LoadRobotDescription(request.robotPath);
  if (request.seed) model.seed = *request.seed;
  return model;
}

bool HasCamera(const TWorldModel& model) {
  for (const TRobotModel& robot : model.robots)
    for (const TSensorDescription& sensor : robot.description.sensors)
      if (sensor.type == TSensorType::kCamera) return true;
  return false;
}

TBench::TBench(TWorldModel worldModel, const TCameraSamplerFactory& cameras)
    : model(std::move(worldModel)), world(std::make_unique<TTestWorld>()) {
  if (cameras && HasCamera(model)) {
    cameraSampler = cameras(model.scene->Scene().Objects());
    world->SetCameraSampler(cameraSampler.get());
  }
  world->CreateWorldBodies(model);
  world->CreateRobots(model, model.scene->Scene());
}

std::unique_ptr<TBench> LoadWorld(const TWorldRequest& request, const TCameraSamplerFactory& cameras) {
  return std::make_unique<TBench>(LoadRequestedWorld(request), cameras);
}
