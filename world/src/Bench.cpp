#include "world/Bench.h"

TWorldModel LoadRequestedWorld(const TWorldRequest& request) {
  TWorldModel model = request.worldPath.empty() && !request.scenePath.empty() ? LoadSceneAsWorld(request.scenePath)
                                                                              : LoadWorldModel(request.worldPath);
  for (TRobotModel& robot : model.robots)
    if (robot.description.sourceName.empty()) robot.description = StockRobotDescription(request.meshPath);
  if (!request.robotPath.empty()) model.robots.front().description = LoadRobotDescription(request.robotPath);
  if (request.seed) model.seed = *request.seed;
  return model;
}

TBench::TBench(TWorldModel worldModel) : model(std::move(worldModel)), world(std::make_unique<TTestWorld>()) {
  world->CreateWorldBodies(model);
  world->CreateRobots(model, model.scene->Scene());
}

std::unique_ptr<TBench> LoadWorld(const TWorldRequest& request) {
  return std::make_unique<TBench>(LoadRequestedWorld(request));
}
