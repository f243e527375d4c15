#include "RunPicture.h"

#include "scene/GLGeomObjects.h"
#include "scene/GLObjects.h"
#include "world/PhysicsClock.h"
#include "world/WorldModel.h"

namespace {

TPlanePoint Where(const TGLBaseSceneObject& object) {
  const glm::vec4 position = object.AbsoluteMatrix()[3];
  return {position.x, position.z};
}

}  // namespace

// The top view draws the ground as the box it is from above: its width along x and its depth
// along z, as the stored scene has it, unturned.
TPlotScene PlotSceneOf(const std::string& scenePath, const TRobotDescription& robot) {
  const TWorldModel world = scenePath.empty() ? BuiltInWorldModel() : LoadSceneAsWorld(scenePath);
  TPlotScene scene;
  for (const TBodyModel& body : world.bodies) {
    if (const auto* ground = dynamic_cast<const TGLCube*>(body.object); ground && body.isStatic) {
      scene.groundCentre = Where(*ground);
      scene.groundWidth = ground->CubeWidth();
      scene.groundDepth = ground->CubeDepth();
    } else if (const auto* pillar = dynamic_cast<const TGLCylinder*>(body.object); pillar && body.isStatic) {
      scene.pillarCentre = Where(*pillar);
      scene.pillarRadius = pillar->TopRadius();
    } else if (const auto* ball = dynamic_cast<const TGLSphere*>(body.object)) {
      scene.ballRadius = ball->Radius();
    }
  }
  scene.timeScale = kTimeScale;
  scene.wheelsWidth = robot.wheelsWidth;
  scene.rimSpeed = double(robot.wheelsRadius) * double(robot.maxWheelSpeed);
  return scene;
}

void PlotRun(const std::vector<TRunSample>& run, const std::string& picturePath, const std::string& scenePath,
             const TRobotDescription& robot) {
  SaveRunPlot(picturePath, PlotSceneOf(scenePath, robot), run);
}
