#pragma once
// The bench's stored 3D scene: a JSON description of the scene objects (in order, with their
// children), the material library and the view's camera, read into live objects. References by
// name (a camera's target, the view's camera) are resolved once every object exists. The
// description compiled into the programs is the one definition of the ground, pillar, ball, lights
// and camera that the window, vorlix-sim, the tests and the benchmarks share.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/Errors.h"
#include "base/MessageFormat.h"
#include "scene/GLCamera.h"
#include "scene/GLMaterialLibrary.h"
#include "scene/GLScene.h"

inline constexpr std::string_view SNoObjectOfClass = "{}: the stored scene has no object {} of the expected class";

class TStoredScene {
 public:
  explicit TStoredScene(std::string sourceName);
  ~TStoredScene();
  TStoredScene(const TStoredScene&) = delete;
  TStoredScene& operator=(const TStoredScene&) = delete;

  TGLScene& Scene() { return *FScene; }
  TGLMaterialLibrary& MaterialLibrary() { return *FMaterialLibrary; }
  // The camera the view renders through; never null once loaded.
  TGLCamera* ViewerCamera() const { return FViewerCamera; }
  // Where the description came from, as its messages name it.
  const std::string& SourceName() const { return FSourceName; }

  // The object stored under name, which must be of class T; throws vorlix::Exception, naming the
  // source, otherwise. The scene owns the object.
  template <class T>
  T& Object(const std::string& name) const {
    auto* object = dynamic_cast<T*>(FindObject(name));
    if (!object) throw vorlix::Exception(FormatMessage(SNoObjectOfClass, FSourceName, name));
    return *object;
  }
  // Null when no stored object has that name.
  TGLBaseSceneObject* FindObject(const std::string& name) const;

 private:
  friend class TSceneDescriptionReader;

  std::string FSourceName;
  std::unique_ptr<TGLScene> FScene;
  std::unique_ptr<TGLMaterialLibrary> FMaterialLibrary;
  std::map<std::string, TGLBaseSceneObject*> FObjectsByName;  // owned by FScene
  TGLCamera* FViewerCamera = nullptr;
};

// What a reader of a larger format (a world file) adds to a scene description: fields of its own
// beside "Scene" and on each object, handed to onObject with each object as it is read.
struct TSceneReadOptions {
  // Where relative file names (a TGLFreeForm's MeshFile) are taken from; empty: the current directory.
  std::string folder;
  std::vector<std::string> topFields;
  std::vector<std::string> objectFields;
  // Called for every object, parents before children, with its JSON settings and its place for
  // messages ("SOURCE: NAME").
  std::function<void(TGLBaseSceneObject& object, const nlohmann::json& settings, const std::string& where)> onObject;
};

// Reads a description (a world file's "Body", "Contacts", "Robots" and "Seed" are let through
// unread: WorldModel.h reads them). sourceName names it in error messages. Throws vorlix::Exception, naming
// the source and the place in it, for malformed JSON, an unknown class or field, a value of
// the wrong kind or out of range, a missing or duplicate name, or a reference to no such object.
// Without "Viewer" the view's camera is a camera of the stored scene's placement, added last; a
// description without light sources is lit by the stored scene's two.
std::unique_ptr<TStoredScene> ReadSceneDescription(std::string_view json, const std::string& sourceName);
std::unique_ptr<TStoredScene> ReadSceneDescription(const nlohmann::json& document, const std::string& sourceName,
                                                   const TSceneReadOptions& options);
// The largest scene description file read: the stored one is a few kilobytes; this is room for
// thousands of objects, and a file that never ends (/dev/zero) stops here.
inline constexpr std::uintmax_t kMaxSceneDescriptionBytes = 16u << 20;

// Reads the description in the file at path; its errors name the path. Throws the file errors of
// base/FileBytes.h too ("File not found(PATH)", "PATH: is a directory", beyond the bound).
std::unique_ptr<TStoredScene> LoadSceneDescription(const std::string& path);
// Reads the description compiled into the program (fVorlix.scene.json).
std::unique_ptr<TStoredScene> LoadStoredScene();
