#include "MeshReport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <set>
#include <tuple>
#include <vector>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "ReportJson.h"

#include "physics/Newton.h"
#include "robot/KVXFreeFormRobot.h"
#include "scene/GLFreeForm.h"
#include "scene/GLScene.h"
#include "world/TestWorld.h"

namespace {

using TJson = TReportJson;

struct THullFaces {
  std::vector<std::vector<glm::vec3>> faces;
};

void CollectFace(NewtonBody*, int count, const float* v, void* hull) {
  std::vector<glm::vec3> face;
  for (int i = 0; i < count; ++i) face.emplace_back(v[3 * i], v[3 * i + 1], v[3 * i + 2]);
  static_cast<THullFaces*>(hull)->faces.push_back(std::move(face));
}

TJson MeshObjectsJson(const TGLFreeForm& freeForm) {
  TJson meshes = TJson::array();
  for (const TMeshObject& mesh : freeForm.MeshObjects()) {
    glm::vec3 lo(INFINITY), hi(-INFINITY);
    for (const auto& v : mesh.Vertices()) {
      lo = glm::min(lo, v);
      hi = glm::max(hi, v);
    }
    meshes.push_back({{"name", mesh.Name()},
                      {"vertex_count", mesh.Vertices().size()},
                      {"face_count", mesh.Faces().size()},
                      {"bbox_min", ReportVector(lo)},
                      {"bbox_max", ReportVector(hi)}});
  }
  return meshes;
}

// The chassis hull of the bench's test robot built from the file, in the chassis frame.
TJson HullJson(const std::string& path) {
  TGLScene scene;
  TTestWorld world;
  world.CreateRobot(scene, path);
  NewtonBody* chassis = world.Robot()->ChassisBody();
  THullFaces hull;
  NewtonBodyForEachPolygonDo(chassis, CollectFace, &hull);

  std::set<std::tuple<float, float, float>> points;
  double volume = 0;  // the divergence theorem over a fan of each face
  for (const auto& face : hull.faces) {
    for (const auto& v : face) points.emplace(v.x, v.y, v.z);
    for (size_t i = 1; i + 1 < face.size(); ++i)
      volume += glm::dot(glm::dvec3(face[0]), glm::cross(glm::dvec3(face[i]), glm::dvec3(face[i + 1]))) / 6;
  }
  float p0[3], p1[3];
  NewtonBodyGetAABB(chassis, p0, p1);
  return {{"points", points.size()},
          {"faces", hull.faces.size()},
          {"volume", ReportNumber(std::fabs(volume))},
          {"bbox_min", ReportVector({p0[0], p0[1], p0[2]})},
          {"bbox_max", ReportVector({p1[0], p1[1], p1[2]})}};
}

}  // namespace

std::string MeshReport(const std::string& path, bool& ok) {
  TJson report = {{"file", path}};
  try {
    TGLScene scene;
    auto* freeForm = scene.Objects().AddNewChild<TGLFreeForm>();
    freeForm->LoadFromFile(path);
    TJson meshes = MeshObjectsJson(*freeForm);
    // The robot loads the file again: a pipe or FIFO, which can be read only once, was read by the
    // load above, and the robot is given the same bytes.
    TJson hull = HullJson(path);
    report["mesh_objects"] = std::move(meshes);
    report["hull"] = std::move(hull);
    ok = true;
  } catch (const std::exception& e) {
    report["error"] = e.what();
    ok = false;
  }
  return OneLineJson(report);
}
