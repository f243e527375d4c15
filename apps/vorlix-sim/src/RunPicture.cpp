/*
 * Turns a world model into the flat scene that a run is plotted over, and saves the plot.
 * PlotSceneOf sends static bodies through StaticFootprint, which gives a rectangle, circle or
 * polygon in ground coordinates, and reduces moving bodies to a log name and a reach. Shapes are
 * projected by dropping y, so heights never reach the picture. Both paths choose a cast by the
 * body's shape tag, which must therefore match the class of its object.
 */
#include "RunPicture.h"

#include <cmath>
#include <glm/glm.hpp>

#include "scene/GLFreeForm.h"
#include "scene/GLGeomObjects.h"
#include "scene/GLObjects.h"
#include "world/PhysicsClock.h"

namespace {

TPlanePoint Seen(const glm::vec3& p) { return {p.x, p.z}; }

TPlanePoint Where(const TGLBaseSceneObject& object) { return Seen(glm::vec3(object.AbsoluteMatrix()[3])); }

// The turn about +Y of the object's own x axis, in degrees, as a footprint takes it.
double TurnOf(const TGLBaseSceneObject& object) {
  // Only the ratio of x and z counts, so scale along the axis drops out. A quarter turn about +Y
  // takes the axis to (0, 0, -1), and atan2(1, 0) gives 90.
  const glm::vec4 x = object.AbsoluteMatrix()[0];
  return std::atan2(-double(x.z), double(x.x)) * 180 / M_PI;
}

// True when the object's own Y axis is the world's: from above it is its shape turned about +Y.
bool Upright(const TGLBaseSceneObject& object) {
  // The limit allows a tilt of about 0.8 degrees. An upside-down object has y near -1 and fails,
  // so it is outlined by its hull instead.
  return glm::normalize(glm::vec3(object.AbsoluteMatrix()[1])).y > 0.9999f;
}

QColor Diffuse(const TGLCustomSceneObject& object) {
  const glm::vec4 c = object.Material().FrontProperties().Diffuse().Color();
  return QColor::fromRgbF(c.r, c.g, c.b, c.a);
}

// The outline from above of points of the object's frame: the convex hull of where they fall.
std::vector<TPlanePoint> HullSeenFromAbove(const TGLBaseSceneObject& object, const std::vector<glm::vec3>& points) {
  const glm::mat4 pose = object.AbsoluteMatrix();
  std::vector<TPlanePoint> seen;
  for (const glm::vec3& p : points) seen.push_back(Seen(glm::vec3(pose * glm::vec4(p, 1))));
  // The chain needs the points ordered by x, with ties broken by z, so that each pass sweeps in
  // one direction.
  std::sort(seen.begin(), seen.end(), [](auto& a, auto& b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
  // Positive when o, a, b turn from x towards z. Zero means they lie on one line, and popping on
  // <= 0 drops such middle points and duplicates.
  const auto cross = [](const TPlanePoint& o, const TPlanePoint& a, const TPlanePoint& b) {
    return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x);
  };
  // Room for both passes: the lower takes at most n points and the upper at most n - 1.
  std::vector<TPlanePoint> hull(2 * seen.size());
  size_t k = 0;
  for (size_t i = 0; i < seen.size(); ++i) {  // the monotone chain, lower then upper
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], seen[i]) <= 0) --k;
    hull[k++] = seen[i];
  }
  // Walks back from the last point but one, since the last already ends the lower chain. The bound
  // lower keeps this pass from popping points of the first. At least one point is needed, because
  // size() - 1 is unsigned.
  for (size_t i = seen.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], seen[i]) <= 0) --k;
    hull[k++] = seen[i];
  }
  // The upper pass ends on the starting point again, so the repeat is cut off; a single point is
  // kept as it is.
  hull.resize(k > 1 ? k - 1 : k);
  return hull;
}

std::vector<glm::vec3> BoxCorners(glm::vec3 half) {
  std::vector<glm::vec3> corners;
  // Bits 0, 1 and 2 of i choose the signs of x, y and z: i = 5 gives (+x, -y, +z).
  for (int i = 0; i < 8; ++i)
    corners.emplace_back(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
  return corners;
}

// Points on both end circles of a cylinder centred on its Y axis: 32 steps of 11.25 degrees, 64
// points in all. The chords between them fall at most about 0.5% of the radius inside the true
// circle.
std::vector<glm::vec3> CylinderRim(float radius, float height) {
  std::vector<glm::vec3> rim;
  for (int i = 0; i < 32; ++i) {
    const float a = float(i) * 2 * float(M_PI) / 32;
    for (float y : {-height / 2, height / 2}) rim.emplace_back(radius * std::cos(a), y, radius * std::sin(a));
  }
  return rim;
}

// A static mesh seen from above is the union of its triangles, so a bay shows as the U it is.
TFootprintPolygon MeshFootprint(const TGLFreeForm& mesh) {
  const glm::mat4 pose = mesh.AbsoluteMatrix();
  TFootprintPolygon polygon;
  for (const TMeshObject& part : mesh.MeshObjects()) {
    for (const glm::uvec3& face : part.Faces()) {
      std::vector<TPlanePoint> outline;
      // Face indices count within their own part's vertex list, so each part is looked up
      // separately.
      for (unsigned index : {face.x, face.y, face.z})
        outline.push_back(Seen(glm::vec3(pose * glm::vec4(part.Vertices()[index], 1))));
      polygon.outlines.push_back(std::move(outline));
    }
  }
  return polygon;
}

TFootprint StaticFootprint(const TBodyModel& body) {
  const auto& object = static_cast<const TGLCustomSceneObject&>(*body.object);
  const QColor fill = Diffuse(object);
  switch (body.shape) {
    case TBodyShape::kBox: {
      const auto& cube = static_cast<const TGLCube&>(object);
      // An upright box keeps its exact width, depth and turn. A tilted one shows more than one
      // side from above, so its eight corners are projected and hulled.
      if (Upright(cube))
        return {TFootprintRectangle{Where(cube), cube.CubeWidth(), cube.CubeDepth(), TurnOf(cube)}, fill, ""};
      const glm::vec3 half(cube.CubeWidth() / 2, cube.CubeHeight() / 2, cube.CubeDepth() / 2);
      return {TFootprintPolygon{{HullSeenFromAbove(cube, BoxCorners(half))}}, fill, ""};
    }
    case TBodyShape::kSphere:
      return {TFootprintCircle{Where(object), static_cast<const TGLSphere&>(object).Radius()}, fill, ""};
    case TBodyShape::kCylinder: {
      const auto& cylinder = static_cast<const TGLCylinder&>(object);
      // Turning about its own axis does not change an upright cylinder's outline, so a circle is
      // enough; a tilted one needs both rims.
      if (Upright(cylinder)) return {TFootprintCircle{Where(cylinder), cylinder.TopRadius()}, fill, ""};
      return {TFootprintPolygon{{HullSeenFromAbove(cylinder, CylinderRim(cylinder.TopRadius(), cylinder.Height()))}},
              fill, ""};
    }
    case TBodyShape::kMesh:
      return {MeshFootprint(static_cast<const TGLFreeForm&>(object)), fill, ""};
  }
  // Reached only by a shape value without a case above, which is marked as a circle of no radius
  // at the object's position.
  return {TFootprintCircle{Where(object), 0}, fill, ""};
}

// How far a moving body reaches from its centre across the ground, to mark where it starts and ends.
double Reach(const TBodyModel& body) {
  switch (body.shape) {
    case TBodyShape::kBox: {
      const auto& cube = static_cast<const TGLCube&>(*body.object);
      // Half the diagonal, so the circle covers the box at any turn about Y: 3 by 4 gives 2.5.
      return std::hypot(cube.CubeWidth(), cube.CubeDepth()) / 2;
    }
    case TBodyShape::kSphere:
      return static_cast<const TGLSphere&>(*body.object).Radius();
    case TBodyShape::kCylinder:
      return static_cast<const TGLCylinder&>(*body.object).TopRadius();
    case TBodyShape::kMesh: {
      // The furthest vertex from the mesh's own Y axis, measured in its own frame without its
      // pose; a mesh without vertices gives 0.
      double reach = 0;
      for (const TMeshObject& part : static_cast<const TGLFreeForm&>(*body.object).MeshObjects())
        for (const glm::vec3& p : part.Vertices()) reach = std::max(reach, std::hypot(double(p.x), double(p.z)));
      return reach;
    }
  }
  return 0;
}

}  // namespace

TPlotScene PlotSceneOf(const TWorldModel& world) {
  TPlotScene scene;
  for (const TBodyModel& body : world.bodies) {
    if (body.isStatic)
      scene.footprints.push_back(StaticFootprint(body));
    else
      scene.bodies.push_back({body.log, Reach(body)});
  }
  for (size_t i = 0; i < world.robots.size(); ++i) {
    const TRobotDescription& robot = world.robots[i].description;
    // The first robot goes in without a name, later ones under theirs. Radius times top wheel
    // speed is the rim's speed: 0.05 at 20 rad/s gives 1 per second.
    scene.robots.push_back({i == 0 ? std::string() : world.robots[i].name, robot.wheelsWidth,
                            double(robot.wheelsRadius) * double(robot.maxWheelSpeed)});
  }
  scene.timeScale = kTimeScale;
  return scene;
}

void PlotRun(const TRunTable& run, const std::string& picturePath, const TWorldModel& world) {
  SaveRunPlot(picturePath, PlotSceneOf(world), run);
}
