#include "RunPicture.h"

#include <cmath>

#include "scene/GLGeomObjects.h"
#include "scene/GLObjects.h"
#include "world/PhysicsClock.h"
#include "world/SceneDescription.h"

namespace {

TPlanePoint Where(const TGLBaseSceneObject& object) {
  const glm::vec4 position = object.AbsoluteMatrix()[3];
  return {position.x, position.z};
}

// The turn about +Y of the object's own x axis, in degrees, as a footprint takes it.
double TurnOf(const TGLBaseSceneObject& object) {
  const glm::vec4 x = object.AbsoluteMatrix()[0];
  return std::atan2(-double(x.z), double(x.x)) * 180 / M_PI;
}

QColor Diffuse(const TGLCustomSceneObject& object) {
  const glm::vec4 c = object.Material().FrontProperties().Diffuse().Color();
  return QColor::fromRgbF(c.r, c.g, c.b, c.a);
}

}  // namespace

// The ground is drawn as the box it is from above: its width along its own x and its depth along
// its own z.
TPlotScene PlotSceneOf(const std::string& scenePath, const TRobotDescription& robot) {
  const auto stored = scenePath.empty() ? LoadStoredScene() : LoadSceneDescription(scenePath);
  const auto& ground = stored->Object<TGLCube>("GLGround");
  const auto& pillar = stored->Object<TGLCylinder>("GLCylinder1");
  const auto& ball = stored->Object<TGLSphere>("GLSphere1");
  TPlotScene scene;
  scene.footprints.push_back(
      {TFootprintRectangle{Where(ground), ground.CubeWidth(), ground.CubeDepth(), TurnOf(ground)}, Diffuse(ground),
       ""});
  scene.footprints.push_back({TFootprintCircle{Where(pillar), pillar.TopRadius()}, Diffuse(pillar), "pillar"});
  scene.bodies.push_back({"ball", ball.Radius()});
  scene.robots.push_back({"", robot.wheelsWidth, double(robot.wheelsRadius) * double(robot.maxWheelSpeed)});
  scene.timeScale = kTimeScale;
  return scene;
}

void PlotRun(const TRunTable& run, const std::string& picturePath, const std::string& scenePath,
             const TRobotDescription& robot) {
  SaveRunPlot(picturePath, PlotSceneOf(scenePath, robot), run);
}
