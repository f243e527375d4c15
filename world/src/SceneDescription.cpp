/*
 * Turns a JSON scene description into a TStoredScene: a tree of scene objects, a material library
 * and the camera to view through. The text is parsed, then a reader checks each part's fields and
 * creates the objects depth first, parent before children. Settings that name another object are
 * gathered as links and resolved at the end, so a name may be used before its object appears. A
 * description with no light source or no viewer gets the stored scene's lights or a default
 * camera. Code after a FailAt relies on its check, so FailAt must not return.
 */
#include "world/SceneDescription.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "SceneObjectClasses.h"
#include "SceneSettingValue.h"
#include "base/FileBytes.h"
#include "base/MessageFormat.h"
#include "scene/GLGeomObjects.h"
#include "scene/GLObjects.h"

// The bytes of fVorlix.scene.json, compiled in by the build.
std::string_view StoredSceneText();

namespace {

constexpr char SUnknownClass[] = "unknown class \"{}\" (known: {})";
constexpr char SNotACamera[] = "{} is not a camera";
constexpr char SNoObjectNamed[] = "no object is named \"{}\"";

constexpr char kStoredSceneName[] = "fVorlix.scene.json";
// The options of a reader of the stored scene's own objects (its camera and lights): none.
const TSceneReadOptions kPlainScene;
// The stored scene is a few levels deep; children of children of ... stop here.
constexpr int kDeepestSceneNesting = 32;

// Hands back the value it was given, so the check can wrap an argument; the reference lives only
// as long as the caller's JSON.
const TSceneJson& ObjectAt(const TSceneJson& value, const std::string& where) {
  if (!value.is_object()) FailAt(where, "expected an object");
  return value;
}

const TSceneJson& ListAt(const TSceneJson& value, const std::string& where) {
  if (!value.is_array()) FailAt(where, "expected a list");
  return value;
}

// Looks through children too, so a light nested deep in the tree counts. Malformed entries are
// passed over here because ReadObject and its callers report them with their position.
bool HasLightSource(const TSceneJson& objects) {
  if (!objects.is_array()) return false;
  for (const TSceneJson& object : objects) {
    if (!object.is_object()) continue;
    const TSceneJson& kind = SettingAt(object, "Class");
    if (kind.is_string() && kind.get<std::string>() == "TGLLightSource") return true;
    if (HasLightSource(SettingAt(object, "Children"))) return true;
  }
  return false;
}

// Parsed on the first call and kept, so descriptions without lights share one document.
const TSceneJson& StoredSceneDocument() {
  static const TSceneJson document = ParseJsonText(StoredSceneText(), kStoredSceneName, kDeepestSceneNesting);
  return document;
}

// The stored scene's camera (its placement and lens) for a description that names none.
const TSceneJson& DefaultCamera() {
  // The direction is the position negated: (40, 40, 80) + (-40, -40, -80) = (0, 0, 0), so the
  // camera looks at the world's origin.
  static const TSceneJson camera = {{"Name", "GLCamera1"},          {"Class", "TGLCamera"}, {"Position", {40, 40, 80}},
                                    {"Direction", {-40, -40, -80}}, {"FocalLength", 50},    {"DepthOfView", 10000}};
  return camera;
}

}  // namespace

// Reads one source into a stored scene it does not own. Several readers may fill the same scene,
// each with its own source name for messages and its own options; object names stay unique across
// them because the name map belongs to the scene.
class TSceneDescriptionReader {
 public:
  TSceneDescriptionReader(TStoredScene& stored, std::string source, const TSceneReadOptions& options)
      : FStored(stored), FSource(std::move(source)), FOptions(options) {}

  // The scene comes first because the default camera's name has to be checked against the objects
  // already read; the links come last, when the names they look for are known.
  void Read(const TSceneJson& description) {
    std::vector<std::string> fields = {"Scene", "MaterialLibrary", "Viewer"};
    fields.insert(fields.end(), FOptions.topFields.begin(), FOptions.topFields.end());
    CheckFields(description, fields, FSource);
    if (!description.contains("Scene")) FailAt(FSource, "the description has no \"Scene\"");
    ReadScene(ObjectAt(description["Scene"], FSource + ": Scene"));
    if (description.contains("MaterialLibrary"))
      ReadMaterialLibrary(ObjectAt(description["MaterialLibrary"], FSource + ": MaterialLibrary"));
    if (description.contains("Viewer")) {
      ReadViewer(ObjectAt(description["Viewer"], FSource + ": Viewer"));
    } else {
      TSceneDescriptionReader defaults(FStored, kStoredSceneName, kPlainScene);
      const TSceneJson& camera = DefaultCamera();
      // Checked ahead of ReadObject, which would report the clash as a duplicate in the stored
      // scene rather than in the caller's source.
      if (FStored.FindObject(camera["Name"]))
        FailAt(FSource, "without a \"Viewer\", GLCamera1 is the view's camera's name");
      defaults.ReadObject(camera, FStored.Scene().Objects(), kStoredSceneName);
      FStored.FViewerCamera = &FStored.Object<TGLCamera>(camera["Name"]);
    }
    ResolveLinks();
  }

 private:
  void ReadScene(const TSceneJson& scene) {
    const std::string where = FSource + ": Scene";
    CheckFields(scene, {"Objects"}, where);
    // The stored lights go in before the description's own objects, so an object that reuses one
    // of their names fails as a duplicate.
    if (!HasLightSource(SettingAt(scene, "Objects"))) ReadStoredLights();
    ReadObjects(SettingAt(scene, "Objects"), FStored.Scene().Objects(), where);
  }

  // A world without lights of its own is lit as the stored scene is.
  void ReadStoredLights() {
    TSceneDescriptionReader stored(FStored, kStoredSceneName, kPlainScene);
    for (const TSceneJson& object : StoredSceneDocument()["Scene"]["Objects"])
      if (object["Class"] == "TGLLightSource") stored.ReadObject(object, FStored.Scene().Objects(), kStoredSceneName);
  }

  void ReadObjects(const TSceneJson& list, TGLBaseSceneObject& parent, const std::string& where) {
    const TSceneJson& objects = ListAt(list, where + ".Objects");
    for (size_t i = 0; i < objects.size(); ++i) {
      const std::string position = where + ".Objects[" + std::to_string(i) + "]";
      ReadObject(ObjectAt(objects[i], position), parent, position);
    }
  }

  // Messages use the position until the name is known, then the name: a fault in the third
  // object's Name is reported at "source: Scene.Objects[2].Name", a later one at "source: name".
  void ReadObject(const TSceneJson& settings, TGLBaseSceneObject& parent, const std::string& position) {
    const std::string name = TSettingValue(SettingAt(settings, "Name"), position + ".Name").Name();
    const std::string where = FSource + ": " + name;
    if (FStored.FObjectsByName.count(name)) FailAt(where, "a second object has this name");
    const std::string className = TSettingValue(SettingAt(settings, "Class"), where + ".Class").Name();
    const TSceneObjectClass* sceneClass = FindSceneObjectClass(className);
    if (!sceneClass) FailAt(where, FormatMessage(SUnknownClass, className, SceneObjectClassNames()));

    std::vector<std::string> allowed = {"Name", "Class", "Children"};
    for (const auto& [key, apply] : sceneClass->settings) allowed.push_back(key);
    allowed.insert(allowed.end(), FOptions.objectFields.begin(), FOptions.objectFields.end());
    // Comes before create, so an object with an unknown field is refused without being added to
    // the scene.
    CheckFields(settings, allowed, where);

    TGLBaseSceneObject* object = sceneClass->create(parent);
    object->SetName(name);
    // Registered before the children are read, so a child with its parent's name is refused too.
    FStored.FObjectsByName[name] = object;
    // Settings are applied in the order of the class's table, whatever their order in the JSON.
    for (const auto& [key, apply] : sceneClass->settings) {
      if (settings.contains(key))
        apply(*object, TSettingValue(settings[key], where + "." + key, &FLinks, FOptions.folder));
    }
    // Runs once the object's own settings are applied, but before its children exist and before
    // links are resolved.
    if (FOptions.onObject) FOptions.onObject(*object, settings, where);
    if (settings.contains("Children")) {
      const TSceneJson& children = ListAt(settings["Children"], where + ".Children");
      for (size_t i = 0; i < children.size(); ++i) {
        const std::string childPosition = where + ".Children[" + std::to_string(i) + "]";
        ReadObject(ObjectAt(children[i], childPosition), *object, childPosition);
      }
    }
  }

  void ReadMaterialLibrary(const TSceneJson& library) {
    const std::string where = FSource + ": MaterialLibrary";
    CheckFields(library, {"Materials"}, where);
    const TSceneJson& materials = ListAt(SettingAt(library, "Materials"), where + ".Materials");
    for (size_t i = 0; i < materials.size(); ++i) {
      const std::string position = where + ".Materials[" + std::to_string(i) + "]";
      const TSceneJson& settings = ObjectAt(materials[i], position);
      const std::string name = TSettingValue(SettingAt(settings, "Name"), position + ".Name").Name();
      std::vector<std::string> allowed = {"Name"};
      allowed.insert(allowed.end(), std::begin(kMaterialSettingNames), std::end(kMaterialSettingNames));
      // The caller's extra fields are not allowed here: they extend the top level and the objects,
      // not the materials.
      CheckFields(settings, allowed, where + " " + name);
      if (FStored.MaterialLibrary().LibMaterialByName(name))
        FailAt(where + " " + name, "a second material has this name");
      ApplyMaterialSettings(settings, where + " " + name, FStored.MaterialLibrary().AddMaterial(name).Material());
    }
  }

  void ReadViewer(const TSceneJson& viewer) {
    const std::string where = FSource + ": Viewer";
    CheckFields(viewer, {"Camera"}, where);
    TSettingValue(SettingAt(viewer, "Camera"), where + ".Camera", &FLinks)
        .Link([this, where](TGLBaseSceneObject& object) {
          FStored.FViewerCamera = dynamic_cast<TGLCamera*>(&object);
          if (!FStored.FViewerCamera) FailAt(where + ".Camera", FormatMessage(SNotACamera, object.Name()));
        });
  }

  void ResolveLinks() {
    // Each target is looked up in the whole stored scene, including the stored lights and the
    // default camera.
    for (const TSceneLink& link : FLinks) {
      TGLBaseSceneObject* target = FStored.FindObject(link.targetName);
      if (!target) FailAt(link.where, FormatMessage(SNoObjectNamed, link.targetName));
      link.resolve(*target);
    }
  }

  TStoredScene& FStored;
  std::string FSource;
  // A copy, so that a caller's options need not outlive the reader.
  const TSceneReadOptions FOptions;
  std::vector<TSceneLink> FLinks;
};

TStoredScene::TStoredScene(std::string sourceName)
    : FSourceName(std::move(sourceName)),
      FScene(std::make_unique<TGLScene>()),
      FMaterialLibrary(std::make_unique<TGLMaterialLibrary>()) {}

TStoredScene::~TStoredScene() = default;

// Gives null for an unknown name, leaving the caller to word the failure.
TGLBaseSceneObject* TStoredScene::FindObject(const std::string& name) const {
  const auto it = FObjectsByName.find(name);
  return it == FObjectsByName.end() ? nullptr : it->second;
}

std::unique_ptr<TStoredScene> ReadSceneDescription(const TSceneJson& document, const std::string& sourceName,
                                                   const TSceneReadOptions& options) {
  if (!document.is_object()) FailAt(sourceName, "expected a JSON object at the top");
  auto stored = std::make_unique<TStoredScene>(sourceName);
  TSceneDescriptionReader(*stored, sourceName, options).Read(document);
  return stored;
}

// The scene of a world description: its bodies, robots and the rest are the world's to read.
std::unique_ptr<TStoredScene> ReadSceneDescription(std::string_view json, const std::string& sourceName) {
  TSceneReadOptions options;
  options.topFields = {"Contacts", "Robots", "Seed"};
  // Allowed on children at any depth, since ReadObject applies the same options all the way down.
  options.objectFields = {"Body"};
  return ReadSceneDescription(ParseJsonText(json, sourceName, kDeepestSceneNesting), sourceName, options);
}

std::unique_ptr<TStoredScene> LoadSceneDescription(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadBoundedFile(path, kMaxSceneDescriptionBytes, "scene description");
  // The view borrows the bytes, which stay alive until the scene has been read.
  return ReadSceneDescription(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path);
}

// Goes through the same checks as a world description, and parses the text afresh rather than
// using the kept document.
std::unique_ptr<TStoredScene> LoadStoredScene() { return ReadSceneDescription(StoredSceneText(), kStoredSceneName); }
