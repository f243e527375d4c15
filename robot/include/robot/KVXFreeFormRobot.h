#pragma once
// The robot whose chassis is a hull mesh read from a model file (3DS, STL, OBJ, PLY or glTF): drawn
// semi-transparent, and colliding as the convex hull of the file's first mesh. Without a file, the
// hull is the convex hull of a set of points given in the chassis frame, drawn as that hull's faces.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Errors.h"
#include "robot/KVXDiffWheelRobot.h"
#include "scene/MeshOrientation.h"

class TGLMaterial;

inline constexpr std::string_view SMeshFilePathAlreadySet = "Mesh file path is already set";
inline constexpr std::string_view SEmptyMeshFilePath = "Empty path provided for mesh file";
// The wordings every reader of a file uses.
inline constexpr std::string_view SMeshFileNotFound = vorlix::SFileNotFound;
inline constexpr std::string_view SMeshFileIsADirectory = vorlix::SIsADirectory;
inline constexpr std::string_view SMeshWithoutVolume =
    "Mesh without volume({}): its points are all equal, on one line or in one plane";
inline constexpr std::string_view SMeshFilePathNotSet =
    "Mesh file path must be set before calling TKVXFreeFormRobot.GetRobotVisualObject";

class TKVXFreeFormRobot : public TKVXDifferentialWheelRobot {
 public:
  static std::unique_ptr<TKVXFreeFormRobot> Create(NewtonWorld* AWorld, TGLScene* AScene) {
    return TKVXDifferentialWheelRobot::Create<TKVXFreeFormRobot>(AWorld, AScene);
  }

  TKVXFreeFormRobot(TConstructionKey key, NewtonWorld* AWorld, TGLScene* AScene);
  ~TKVXFreeFormRobot() override;

  const std::string& MeshFilePath() const { return FMeshFilePath; }
  // Set once, to an existing file (relative paths are taken against the current directory).
  // Throws vorlix::Exception otherwise.
  void SetMeshFilePath(const std::string& APath);

  // The hull's points in the chassis frame, for a robot without a mesh file (a hull made of
  // primitives); the hull offset still moves them. Before Initialize; ignored when a mesh file is set.
  const std::vector<glm::vec3>& HullPoints() const { return FHullPoints; }
  void SetHullPoints(std::vector<glm::vec3> points) { FHullPoints = std::move(points); }

  // Scale and up axis of the mesh file's coordinates; applied when the mesh is loaded, before the
  // hull is moved to its place in the chassis frame. Default: as stored.
  const TMeshOrientation& MeshOrientation() const { return FMeshOrientation; }
  void SetMeshOrientation(const TMeshOrientation& orientation) { FMeshOrientation = orientation; }

  // Where the mesh file's origin sits in the chassis frame; (-2, 3, 0), the stock hull's, unless set.
  // Before Initialize.
  const glm::vec3& HullOffset() const { return FHullOffset; }
  void SetHullOffset(const glm::vec3& offset) { FHullOffset = offset; }

  // The robot's own hull material; the visual gets a copy of it, in the file's own colour where
  // the file gives its mesh one.
  TGLMaterial* HullMaterial() const { return FHullMaterial.get(); }

 protected:
  void CreateMaterials() override;
  TGLBaseSceneObject* GetRobotVisualObject() override;
  NewtonCollision* GetRobotCollision() override;

 private:
  std::unique_ptr<TGLMaterial> FHullMaterial;
  std::string FMeshFilePath;
  std::vector<glm::vec3> FHullPoints;
  TMeshOrientation FMeshOrientation;
  glm::vec3 FHullOffset{-2.0f, 3.0f, 0.0f};
};
