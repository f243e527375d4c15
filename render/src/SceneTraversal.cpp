/*
 * Sorts a scene tree into draw lists in one depth-first walk. Each Collect call multiplies its
 * object's matrix in, files the object in at most one list and hands the product to the children.
 * The items hold plain pointers, so they are usable only while the tree lives.
 */
#include "SceneTraversal.h"

#include "scene/GLCustomSceneObject.h"
#include "scene/GLObjects.h"

bool DrawsASurface(const TGLBaseSceneObject& object) {
  switch (object.Kind()) {
    case okCube:
    case okSphere:
    case okCylinder:
    case okTorus:
    case okArrowLine:
    case okFreeForm:
      return true;
    case okDummyCube:
    case okBaseObject:
    case okLightSource:
    case okCamera:
      return false;
  }
  return false;
}

namespace {

bool IsBlended(const TGLBaseSceneObject& object) {
  const auto* custom = dynamic_cast<const TGLCustomSceneObject*>(&object);
  return custom && custom->Material().BlendingMode() != bmOpaque;
}

void Collect(const TGLBaseSceneObject& object, const glm::mat4& parentAbsolute, TSceneContents& contents) {
  if (!object.Visible()) return;
  const glm::mat4 absolute = parentAbsolute * object.Matrix();
  if (object.Kind() == okLightSource) {
    // Stores the parent's matrix instead of absolute, which would add the light's own matrix to a
    // position already given in the parent's frame.
    contents.lights.push_back({static_cast<const TGLLightSource*>(&object), parentAbsolute});
  } else if (DrawsASurface(object)) {
    (IsBlended(object) ? contents.blended : contents.opaque).push_back({&object, absolute});
  } else if (object.Kind() == okDummyCube && static_cast<const TGLDummyCube&>(object).ShowAxes()) {
    contents.axes.push_back({&object, absolute});
  }
  for (std::size_t i = 0; i < object.Count(); ++i) Collect(*object.Children(i), absolute, contents);
}

}  // namespace

TSceneContents CollectSceneContents(const TGLBaseSceneObject& root) {
  TSceneContents contents;
  const TGLBaseSceneObject* parent = root.Parent();
  // A root inside a larger tree starts from its parent's absolute matrix, so the subtree keeps its
  // place in the world.
  Collect(root, parent ? parent->AbsoluteMatrix() : glm::mat4(1.0f), contents);
  return contents;
}
