#include "RunPicture.h"

#include "scene/GLGeomObjects.h"
#include "scene/GLObjects.h"
#include "world/PhysicsClock.h"
#include "world/SceneDescription.h"

namespace {

TPlanePoint Where(const TGLBaseSceneObject& object) {
  const glm::vec4 position = object.AbsoluteMatrix()[3];
  return {position.x, position.z};
}

}  // namespace

// The top view draws the ground as the box it is from above: its width along x and its depth
// along z, as the stored scene has it, unturned.
TPlotScene PlotSceneOf(const std::string& scenePath, const TRobotDescription& robot) {
  const auto stored = scenePath.empty() ? LoadStoredScene() : LoadSceneDescription(scenePath);
  const TBenchObjects bench = BenchObjects(*stored);
  TPlotScene scene;
  scene.groundCentre = Where(bench.ground);
  scene.groundWidth = bench.ground.CubeWidth();
  scene.groundDepth = bench.ground.CubeDepth();
  scene.pillarCentre = Where(bench.pillar);
  scene.pillarRadius = bench.pillar.TopRadius();
  scene.ballRadius = bench.ball.Radius();
  scene.timeScale = kTimeScale;
  scene.wheelsWidth = robot.wheelsWidth;
  scene.rimSpeed = double(robot.wheelsRadius) * double(robot.maxWheelSpeed);
  return scene;
}

void PlotRun(const std::vector<TRunSample>& run, const std::string& picturePath, const std::string& scenePath,
             const TRobotDescription& robot) {
  SaveRunPlot(picturePath, PlotSceneOf(scenePath, robot), run);
}
