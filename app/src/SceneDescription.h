#pragma once
// The window's stored 3D scene: a JSON description of the scene objects (in order, with their
// children), the material library and the view's camera, read into live objects. References by
// name (a camera's target, the view's camera) are resolved once every object exists.
#include <map>
#include <memory>
#include <string>

#include <QByteArray>
#include <QString>

#include "base/Errors.h"
#include "scene/GLCamera.h"
#include "scene/GLMaterialLibrary.h"
#include "scene/GLScene.h"

class TStoredScene {
 public:
  TStoredScene();
  ~TStoredScene();
  TStoredScene(const TStoredScene&) = delete;
  TStoredScene& operator=(const TStoredScene&) = delete;

  TGLScene& Scene() { return *FScene; }
  TGLMaterialLibrary& MaterialLibrary() { return *FMaterialLibrary; }
  // The camera the view renders through; never null once loaded.
  TGLCamera* ViewerCamera() const { return FViewerCamera; }

  // The object stored under name, which must be of class T; throws vorlix::Exception otherwise.
  // The scene owns the object.
  template <class T>
  T& Object(const std::string& name) const {
    auto* object = dynamic_cast<T*>(FindObject(name));
    if (!object) throw vorlix::Exception("The stored scene has no object " + name + " of the expected class");
    return *object;
  }
  // Null when no stored object has that name.
  TGLBaseSceneObject* FindObject(const std::string& name) const;

 private:
  friend class TSceneDescriptionReader;

  std::unique_ptr<TGLScene> FScene;
  std::unique_ptr<TGLMaterialLibrary> FMaterialLibrary;
  std::map<std::string, TGLBaseSceneObject*> FObjectsByName;  // owned by FScene
  TGLCamera* FViewerCamera = nullptr;
};

// Reads a description. sourceName names it in error messages. Throws vorlix::Exception, naming
// the source and the place in it, for malformed JSON, an unknown class or setting, a value of
// the wrong kind or out of range, a missing or duplicate name, or a reference to no such object.
std::unique_ptr<TStoredScene> ReadSceneDescription(const QByteArray& json, const QString& sourceName);
// Reads the description in a file or a compiled-in resource (":/...").
std::unique_ptr<TStoredScene> LoadSceneDescription(const QString& path);
