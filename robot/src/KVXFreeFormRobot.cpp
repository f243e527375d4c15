#include "robot/KVXFreeFormRobot.h"

#include <vector>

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

}  // namespace

TKVXFreeFormRobot::TKVXFreeFormRobot(TConstructionKey key, NewtonWorld* AWorld, TGLScene* AScene)
    : TKVXDifferentialWheelRobot(key, AWorld, AScene) {}

TKVXFreeFormRobot::~TKVXFreeFormRobot() { FHullMaterial.reset(); }

void TKVXFreeFormRobot::CreateMaterials() {
  FHullMaterial = std::make_unique<TGLMaterial>();
  SetHullLook(*FHullMaterial);
}

void TKVXFreeFormRobot::SetMeshFilePath(const std::string& APath) {
  if (!FMeshFilePath.empty()) throw vorlix::Exception(std::string(SMeshFilePathAlreadySet));
  if (APath.empty()) throw vorlix::Exception(std::string(SEmptyMeshFilePath));
  RequireFile(APath);
  FMeshFilePath = APath;
}

TGLBaseSceneObject* TKVXFreeFormRobot::GetRobotVisualObject() {
  if (FMeshFilePath.empty()) throw vorlix::Exception(std::string(SMeshFilePathNotSet));
  auto* freeForm = Scene()->Objects().AddNewChild<TGLFreeForm>();
  try {
    freeForm->LoadFromFile(FMeshFilePath);
  } catch (...) {
    delete freeForm;  // a file that cannot be read leaves nothing behind in the scene
    throw;
  }
  OrientMeshes(freeForm->MeshObjects(), FMeshOrientation);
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
  const auto& vertices = freeForm->MeshObjects()[0].Vertices();
  std::vector<float> points;
  points.reserve(vertices.size() * 3);
  for (const auto& v : vertices) points.insert(points.end(), {v.x, v.y, v.z});
  NewtonCollision* hull =
      NewtonCreateConvexHull(World(), int(vertices.size()), points.data(), 3 * sizeof(float), nullptr);
  if (!hull) throw vorlix::Exception(FormatMessage(SMeshWithoutVolume, FMeshFilePath));
  return hull;
}
