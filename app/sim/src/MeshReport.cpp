/*
 * Loads a mesh file twice: as a plain scene object, to list its mesh objects and their bounds, and
 * through the test robot, to measure the collision hull the engine makes of it. The hull's
 * polygons arrive through a callback that fills a shared collector, from which the points, faces
 * and volume are worked out. An exception in either step replaces the whole report with an error
 * entry for the file.
 */
#include "MeshReport.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <set>
#include <tuple>
#include <vector>

#include <glm/geometric.hpp>

#include "Json.h"
#include "physics/Newton.h"
#include "robot/KVXFreeFormRobot.h"
#include "scene/GLFreeForm.h"
#include "scene/GLScene.h"
#include "world/TestWorld.h"

namespace {

struct HullFaces {
  std::vector<std::vector<glm::vec3>> faces;
};

// Set only while HullJson walks the polygons. CollectFace uses it unchecked, and reports must not
// run concurrently because they share it.
HullFaces* collecting = nullptr;  // the engine's face callback takes no context

void CollectFace(NewtonBody*, int count, const float* v) {
  std::vector<glm::vec3> face;
  for (int i = 0; i < count; ++i) face.emplace_back(v[3 * i], v[3 * i + 1], v[3 * i + 2]);
  collecting->faces.push_back(std::move(face));
}

std::string MeshObjectsJson(const TGLFreeForm& freeForm) {
  std::string json = "[";
  for (size_t i = 0; i < freeForm.MeshObjects().size(); ++i) {
    const TMeshObject& mesh = freeForm.MeshObjects()[i];
    // Starting from inverted infinities lets the first vertex set both corners.
    glm::vec3 lo(INFINITY), hi(-INFINITY);
    for (const auto& v : mesh.Vertices()) {
      lo = glm::min(lo, v);
      hi = glm::max(hi, v);
    }
    json += std::string(i ? ", " : "") + "{\"name\": " + JsonString(mesh.Name()) +
            ", \"vertex_count\": " + std::to_string(mesh.Vertices().size()) +
            ", \"face_count\": " + std::to_string(mesh.Faces().size()) + ", \"bbox_min\": " + JsonVector(lo) +
            ", \"bbox_max\": " + JsonVector(hi) + "}";
  }
  return json + "]";
}

// The chassis hull of the bench's test robot built from the file, in the chassis frame.
std::string HullJson(const std::string& path) {
  TGLScene scene;
  TTestWorld world;
  world.CreateRobot(scene, path);
  NewtonBody* chassis = world.Robot()->ChassisBody();
  HullFaces hull;
  collecting = &hull;
  NewtonBodyForEachPolygonDo(chassis, CollectFace);
  collecting = nullptr;

  // A corner arrives once for each face that meets there; the set merges them, so a cube's 24 face
  // vertices become 8 points.
  std::set<std::tuple<float, float, float>> points;
  double volume = 0;  // the divergence theorem over a fan of each face
  for (const auto& face : hull.faces) {
    for (const auto& v : face) points.emplace(v.x, v.y, v.z);
    // A face of n vertices gives n - 2 triangles, each adding the signed volume of its tetrahedron
    // with the origin. Parts outside the hull cancel, so the origin may lie anywhere; the sign
    // left over depends on the winding, and fabs removes it below.
    for (size_t i = 1; i + 1 < face.size(); ++i)
      volume += glm::dot(glm::dvec3(face[0]), glm::cross(glm::dvec3(face[i]), glm::dvec3(face[i + 1]))) / 6;
  }
  float p0[3], p1[3];
  NewtonBodyGetAABB(chassis, p0, p1);
  return "{\"points\": " + std::to_string(points.size()) + ", \"faces\": " + std::to_string(hull.faces.size()) +
         ", \"volume\": " + JsonNumber(std::fabs(volume)) + ", \"bbox_min\": " + JsonVector({p0[0], p0[1], p0[2]}) +
         ", \"bbox_max\": " + JsonVector({p1[0], p1[1], p1[2]}) + "}";
}

}  // namespace

std::string MeshReport(const std::string& path, bool& ok) {
  const std::string file = "{\"file\": " + JsonString(path);
  try {
    TGLScene scene;
    auto* freeForm = scene.Objects().AddNewChild<TGLFreeForm>();
    freeForm->LoadFromFile(path);
    const std::string meshes = MeshObjectsJson(*freeForm);
    const std::string hull = HullJson(path);
    ok = true;
    return file + ", \"mesh_objects\": " + meshes + ", \"hull\": " + hull + "}";
  } catch (const std::exception& e) {
    ok = false;
    return file + ", \"error\": " + JsonString(e.what()) + "}";
  }
}
