#pragma once
// The bench's stored 3D scene: a JSON description of the scene objects (in order, with their
// children), the material library and the view's camera, read into live objects. References by
// name (a camera's target, the view's camera) are resolved once every object exists. The
// description compiled into the programs is the one definition of the ground, pillar, ball, lights
// and camera that the window, vorlix-sim, the tests and the benchmarks share.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "base/Errors.h"
#include "base/MessageFormat.h"
#include "scene/GLCamera.h"
#include "scene/GLMaterialLibrary.h"
#include "scene/GLScene.h"

class TGLCube;
class TGLCylinder;
class TGLSphere;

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

// Reads a description. sourceName names it in error messages. Throws vorlix::Exception, naming
// the source and the place in it, for malformed JSON, an unknown class or setting, a value of
// the wrong kind or out of range, a missing or duplicate name, or a reference to no such object.
std::unique_ptr<TStoredScene> ReadSceneDescription(std::string_view json, const std::string& sourceName);
// The largest scene description file read: the stored one is a few kilobytes; this is room for
// thousands of objects, and a file that never ends (/dev/zero) stops here.
inline constexpr std::uintmax_t kMaxSceneDescriptionBytes = 16u << 20;

// Reads the description in the file at path; its errors name the path. Throws the file errors of
// base/FileBytes.h too ("File not found(PATH)", "PATH: is a directory", beyond the bound).
std::unique_ptr<TStoredScene> LoadSceneDescription(const std::string& path);
// Reads the description compiled into the program (fVorlix.scene.json).
std::unique_ptr<TStoredScene> LoadStoredScene();

// The bodies of the bench in a stored scene, found by their names (GLGround, GLCylinder1,
// GLSphere1); the scene owns them. Throws vorlix::Exception, naming the source, when one is
// missing or of another class.
struct TBenchObjects {
  TGLCube& ground;
  TGLCylinder& pillar;
  TGLSphere& ball;
};
TBenchObjects BenchObjects(const TStoredScene& stored);
