#pragma once
// The scene object classes a stored scene description may name, each with the settings it
// accepts, in the order they are applied (a direction before an up axis, for instance).
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "SceneSettingValue.h"
#include "scene/GLBaseSceneObject.h"
#include "scene/GLFreeForm.h"
#include "scene/MeshOrientation.h"

// A TGLFreeForm of a description: the mesh file it was read from, and how its vertices were scaled
// and turned as they were read.
class TWorldFreeForm : public TGLFreeForm {
 public:
  std::string meshFile;
  TMeshOrientation orientation;
};

struct TSceneObjectClass {
  using TSetting = std::pair<std::string, std::function<void(TGLBaseSceneObject&, const TSettingValue&)>>;

  // Creates an object of the class as the last child of parent; parent owns it.
  std::function<TGLBaseSceneObject*(TGLBaseSceneObject& parent)> create;
  std::vector<TSetting> settings;
};

// Null for a class name that a description may not use.
const TSceneObjectClass* FindSceneObjectClass(const std::string& className);
// The class names a description may use, for error messages.
std::string SceneObjectClassNames();
