#pragma once
// The node of the scene graph: a named object with a local frame, placed in its parent's frame,
// owning its children.
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

// What a scene object is, so that a renderer can draw it without probing types one by one.
enum TGLObjectKind {
  okBaseObject,  // draws nothing itself; only its children
  okDummyCube,
  okCube,
  okSphere,
  okCylinder,
  okTorus,
  okArrowLine,
  okLightSource,
  okCamera,
  okFreeForm,
};

// Matrices follow the layout shared with OpenGL and the physics engine: column 0, 1, 2 of a
// glm::mat4 are the local X, Y, Z axes and column 3 the position, all in the parent's frame.
// The absolute matrix is parent absolute * local.
//
// Ownership: an object owns its children and deletes them in its destructor. Deleting a child
// (plain `delete child`) detaches it from its parent first, so a parent never holds a dangling
// child.
class TGLBaseSceneObject {
 public:
  TGLBaseSceneObject();
  virtual ~TGLBaseSceneObject();
  TGLBaseSceneObject(const TGLBaseSceneObject&) = delete;
  TGLBaseSceneObject& operator=(const TGLBaseSceneObject&) = delete;

  virtual TGLObjectKind Kind() const { return okBaseObject; }

  const std::string& Name() const { return FName; }
  void SetName(std::string name) { FName = std::move(name); }

  // Null for an object that is no one's child (a scene's root, a free-standing object).
  TGLBaseSceneObject* Parent() const { return FParent; }

  // Creates a T with the given constructor arguments as the last child; this object owns it.
  template <class T, class... Args>
  T* AddNewChild(Args&&... args) {
    auto child = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = child.get();
    Adopt(std::move(child));
    return raw;
  }
  std::size_t Count() const { return FChildren.size(); }
  // The child at index i (0 <= i < Count()); asserts on a bad index.
  TGLBaseSceneObject* Children(std::size_t i) const;
  void DeleteChildren();

  const glm::mat4& Matrix() const { return FMatrix; }
  // Sets the local matrix as given (the physics engine writes body poses through this).
  void SetMatrix(const glm::mat4& matrix) { FMatrix = matrix; }
  glm::mat4 AbsoluteMatrix() const;
  glm::vec3 AbsolutePosition() const;
  // The local Y axis in the world frame, normalised.
  glm::vec3 AbsoluteUp() const;

  glm::vec3 Position() const;
  void SetPosition(const glm::vec3& position);
  // The local Z axis, in the parent's frame.
  glm::vec3 Direction() const;
  // Turns the object so that its local Z axis points along direction (any non-zero length);
  // the up axis is bent as little as possible to stay perpendicular.
  void SetDirection(const glm::vec3& direction);
  // The local Y axis, in the parent's frame.
  glm::vec3 Up() const;
  // Turns the object about its direction so that its local Y axis lies as close to up as
  // possible; the direction does not change.
  void SetUp(const glm::vec3& up);

  // Degrees. Setting it rotates the frame about the local X axis by the difference to the last
  // value set (right-handed: a positive change turns the local Y axis toward the local Z axis).
  // Other changes of orientation do not update it.
  float PitchAngle() const { return FPitchAngle; }
  void SetPitchAngle(float degrees);
  // The same about the local Y axis (a positive change turns the local Z axis toward the local X axis).
  float TurnAngle() const { return FTurnAngle; }
  void SetTurnAngle(float degrees);
  // The same about the local Z axis (a positive change turns the local X axis toward the local Y axis).
  float RollAngle() const { return FRollAngle; }
  void SetRollAngle(float degrees);

  bool Visible() const { return FVisible; }
  void SetVisible(bool visible) { FVisible = visible; }

 private:
  void Adopt(std::unique_ptr<TGLBaseSceneObject> child);
  void Detach(TGLBaseSceneObject* child);
  void SetFrame(const glm::vec3& direction, const glm::vec3& upHint);

  std::string FName;
  TGLBaseSceneObject* FParent = nullptr;
  std::vector<TGLBaseSceneObject*> FChildren;  // owned; raw so that `delete child` can detach
  glm::mat4 FMatrix{1.0f};
  float FPitchAngle = 0.0f;
  float FTurnAngle = 0.0f;
  float FRollAngle = 0.0f;
  bool FVisible = true;
};
