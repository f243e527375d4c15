#include "robot/KVXFreeFormRobot.h"

#include <vector>

#include <glm/geometric.hpp>

#include "base/FileBytes.h"
#include "base/MessageFormat.h"
#include "physics/Newton.h"
#include "scene/GLFreeForm.h"
#include "scene/GLMaterial.h"
#include "scene/GLScene.h"

namespace {

const glm::vec4 kHullColour(0.737255f, 0.560784f, 0.560784f, 1.0f);
constexpr float kHullAlpha = 0.75f;

void SetHullLook(TGLMaterial& material) {
  material.FrontProperties().Diffuse().SetColor(kHullColour);
  material.FrontProperties().Diffuse().SetAlpha(kHullAlpha);
  material.SetBlendingMode(bmTransparency);
}

void CollectHullFace(NewtonBody*, int count, const float* v, void* context) {
  auto& mesh = *static_cast<TMeshObject*>(context);
  if (count < 3) return;
  const auto first = unsigned(mesh.Vertices().size());
  for (int i = 0; i < count; ++i) mesh.Vertices().emplace_back(v[3 * i], v[3 * i + 1], v[3 * i + 2]);
  // Flat shading: each face has its own copies of its corners, all with the face's normal.
  const glm::vec3 a = mesh.Vertices()[first], b = mesh.Vertices()[first + 1], c = mesh.Vertices()[first + 2];
  const glm::vec3 cross = glm::cross(b - a, c - a);
  const glm::vec3 normal = glm::length(cross) > 0 ? glm::normalize(cross) : glm::vec3(0);
  for (int i = 0; i < count; ++i) mesh.Normals().push_back(normal);
  for (unsigned i = 1; i + 1 < unsigned(count); ++i) mesh.Faces().emplace_back(first, first + i, first + i + 1);
}

// The convex hull of the points as a mesh: the engine's own hull of them, its faces read back from
// a static body that lives only for that, so that the mesh collides exactly as it is drawn.
TMeshObject HullMeshOfPoints(NewtonWorld* world, const std::vector<glm::vec3>& points) {
  std::vector<float> cloud;
  cloud.reserve(points.size() * 3);
  for (const glm::vec3& p : points) cloud.insert(cloud.end(), {p.x, p.y, p.z});
  NewtonCollision* hull = NewtonCreateConvexHull(world, int(points.size()), cloud.data(), 3 * sizeof(float), nullptr);
  if (!hull) throw vorlix::Exception(FormatMessage(SMeshWithoutVolume, "hull points"));
  NewtonBody* body = NewtonCreateBody(world, hull);
  NewtonReleaseCollision(world, hull);
  TMeshObject mesh;
  mesh.SetName("hull");
  NewtonBodyForEachPolygonDo(body, CollectHullFace, &mesh);
  NewtonDestroyBody(world, body);
  return mesh;
}

}  // namespace

TKVXFreeFormRobot::TKVXFreeFormRobot(TConstructionKey key, NewtonWorld* AWorld, TGLScene* AScene)
    : TKVXDifferentialWheelRobot(key, AWorld, AScene) {}

TKVXFreeFormRobot::~TKVXFreeFormRobot() { FHullMaterial.reset(); }

void TKVXFreeFormRobot::CreateMaterials() {
  FHullMaterial = std::make_unique<TGLMaterial>();
  SetHullLook(*FHullMaterial);
}

void TKVXFreeFormRobot::SetMeshFilePath(const std::string& APath) {
  // Tested first, so a second call reports this even when its path is empty or missing. A path
  // refused further down leaves the field empty, and another can still be set.
  if (!FMeshFilePath.empty()) throw vorlix::Exception(std::string(SMeshFilePathAlreadySet));
  if (APath.empty()) throw vorlix::Exception(std::string(SEmptyMeshFilePath));
  RequireFile(APath);
  FMeshFilePath = APath;
}

TGLBaseSceneObject* TKVXFreeFormRobot::GetRobotVisualObject() {
  if (FMeshFilePath.empty() && FHullPoints.empty()) throw vorlix::Exception(std::string(SMeshFilePathNotSet));
  auto* freeForm = Scene()->Objects().AddNewChild<TGLFreeForm>();
  try {
    if (!FMeshFilePath.empty())
      freeForm->LoadFromFile(FMeshFilePath);
    else
      freeForm->MeshObjects().push_back(HullMeshOfPoints(World(), FHullPoints));
  } catch (...) {
    delete freeForm;  // a file that cannot be read leaves nothing behind in the scene
    throw;
  }
  if (!FMeshFilePath.empty()) OrientMeshes(freeForm->MeshObjects(), FMeshOrientation);
  freeForm->MeshObjects()[0].Translate(FHullOffset);
  if (FHullMaterial) {
    freeForm->Material().Assign(*FHullMaterial);
  } else {
    SetHullLook(freeForm->Material());
  }
  // The file's own colour, still see-through so that wheels and casters show.
  if (const auto& colour = freeForm->FileColour()) {
    freeForm->Material().FrontProperties().Diffuse().SetColor(glm::vec4(glm::vec3(*colour), 1.0f));
    freeForm->Material().FrontProperties().Diffuse().SetAlpha(kHullAlpha);
  }
  return freeForm;
}

NewtonCollision* TKVXFreeFormRobot::GetRobotCollision() {
  auto* freeForm = dynamic_cast<TGLFreeForm*>(VisualObject());
  VX_ASSERT(freeForm != nullptr);
  // The points as given, in their order, so that a hull of points collides exactly as a mesh file
  // of the same vertices does (the drawn hull lists each corner once per face).
  std::vector<glm::vec3> moved;
  if (FMeshFilePath.empty())
    for (const glm::vec3& p : FHullPoints) moved.push_back(p + FHullOffset);
  const auto& vertices = FMeshFilePath.empty() ? moved : freeForm->MeshObjects()[0].Vertices();
  std::vector<float> points;
  points.reserve(vertices.size() * 3);
  for (const auto& v : vertices) points.insert(points.end(), {v.x, v.y, v.z});
  NewtonCollision* hull =
      NewtonCreateConvexHull(World(), int(vertices.size()), points.data(), 3 * sizeof(float), nullptr);
  if (!hull)
    throw vorlix::Exception(FormatMessage(SMeshWithoutVolume, FMeshFilePath.empty() ? "hull points" : FMeshFilePath));
  return hull;
}
