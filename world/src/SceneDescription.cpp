/*
 * Builds a TStoredScene from JSON text, which comes from a file or from the build.
 * ReadSceneDescription parses the text and hands the document to a TSceneDescriptionReader, which
 * creates the objects depth first, fills the material library and notes the viewer's camera.
 * References between objects are queued in FLinks while reading and resolved by name at the very
 * end, so an object may refer to one that is described later. Any problem is thrown as a parse
 * error naming the source and the place, and the half-built scene is then discarded.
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

constexpr char SUnknownSetting[] = "unknown setting \"{}\"";
constexpr char SUnknownClass[] = "unknown class \"{}\" (known: {})";
constexpr char SNotACamera[] = "{} is not a camera";
constexpr char SNoObjectNamed[] = "no object is named \"{}\"";

constexpr char kStoredSceneName[] = "fVorlix.scene.json";

// Being noreturn, this lets callers use a value straight after the check that guards it, with no
// else branch.
[[noreturn]] void Fail(const std::string& where, const std::string& problem) {
  throw vorlix::EParseError(FormatMessage(vorlix::SInSource, where, problem), 0);
}

// The parser's own message says where ("... at line 3, column 1: ..."); keep that part.
std::string ParseProblem(const nlohmann::json::parse_error& error) {
  const std::string what = error.what();
  const size_t line = what.find("line ");
  return line == std::string::npos ? what : what.substr(line);
}

// Refuses a misspelt key instead of ignoring it: "Colour" in an object's settings stops the load
// with an unknown setting error.
void CheckKeys(const TSceneJson& object, const std::vector<std::string>& allowed, const std::string& where) {
  for (const auto& [key, value] : object.items()) {
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
      Fail(where, FormatMessage(SUnknownSetting, key));
  }
}

const TSceneJson& ObjectAt(const TSceneJson& value, const std::string& where) {
  if (!value.is_object()) Fail(where, "expected an object");
  return value;
}

const TSceneJson& ListAt(const TSceneJson& value, const std::string& where) {
  if (!value.is_array()) Fail(where, "expected a list");
  return value;
}

}  // namespace

// Serves a single Read call: it borrows the scene being filled and collects that scene's links.
// The links hold callbacks that use this reader, so they have to be resolved before it goes away.
class TSceneDescriptionReader {
 public:
  TSceneDescriptionReader(TStoredScene& stored, std::string source) : FStored(stored), FSource(std::move(source)) {}

  void Read(const TSceneJson& description) {
    CheckKeys(description, {"Scene", "MaterialLibrary", "Viewer"}, FSource);
    if (!description.contains("Scene")) Fail(FSource, "the description has no \"Scene\"");
    ReadScene(ObjectAt(description["Scene"], FSource + ": Scene"));
    if (description.contains("MaterialLibrary"))
      ReadMaterialLibrary(ObjectAt(description["MaterialLibrary"], FSource + ": MaterialLibrary"));
    if (!description.contains("Viewer")) Fail(FSource, "the description has no \"Viewer\"");
    ReadViewer(ObjectAt(description["Viewer"], FSource + ": Viewer"));
    // Has to come last, since a link may name any object of the scene, and FObjectsByName is
    // complete only once ReadScene is done.
    ResolveLinks();
  }

 private:
  void ReadScene(const TSceneJson& scene) {
    const std::string where = FSource + ": Scene";
    CheckKeys(scene, {"Objects"}, where);
    ReadObjects(SettingAt(scene, "Objects"), FStored.Scene().Objects(), where);
  }

  void ReadObjects(const TSceneJson& list, TGLBaseSceneObject& parent, const std::string& where) {
    const TSceneJson& objects = ListAt(list, where + ".Objects");
    for (size_t i = 0; i < objects.size(); ++i) {
      const std::string position = where + ".Objects[" + std::to_string(i) + "]";
      ReadObject(ObjectAt(objects[i], position), parent, position);
    }
  }

  void ReadObject(const TSceneJson& settings, TGLBaseSceneObject& parent, const std::string& position) {
    // Until the name is known, errors give the position, such as "Scene.Objects[2].Name". After
    // that they give the name, as in "GLGround.CubeWidth".
    const std::string name = TSettingValue(SettingAt(settings, "Name"), position + ".Name").Name();
    const std::string where = FSource + ": " + name;
    // Names are unique across the whole tree, not just among siblings, because links and
    // FindObject look them up in one flat map.
    if (FStored.FObjectsByName.count(name)) Fail(where, "a second object has this name");
    const std::string className = TSettingValue(SettingAt(settings, "Class"), where + ".Class").Name();
    const TSceneObjectClass* sceneClass = FindSceneObjectClass(className);
    if (!sceneClass) Fail(where, FormatMessage(SUnknownClass, className, SceneObjectClassNames()));

    // The accepted keys are the three handled here plus those of the class, so a setting of
    // another class is refused.
    std::vector<std::string> allowed = {"Name", "Class", "Children"};
    for (const auto& [key, apply] : sceneClass->settings) allowed.push_back(key);
    CheckKeys(settings, allowed, where);

    TGLBaseSceneObject* object = sceneClass->create(parent);
    object->SetName(name);
    // The map holds a plain pointer. The parent owns the object, which is registered before its
    // children are read, so a child that repeats its parent's name is caught.
    FStored.FObjectsByName[name] = object;
    // Walks the class's list and not the JSON keys, because order matters: nlohmann's object sorts
    // its keys, which would put DepthOfView before the NearPlane it is checked against.
    for (const auto& [key, apply] : sceneClass->settings) {
      if (settings.contains(key)) apply(*object, TSettingValue(settings[key], where + "." + key, &FLinks));
    }
    if (settings.contains("Children")) {
      const TSceneJson& children = ListAt(settings["Children"], where + ".Children");
      for (size_t i = 0; i < children.size(); ++i) {
        const std::string childPosition = where + ".Children[" + std::to_string(i) + "]";
        // Recursion puts each child under the object just created, and siblings keep the order of
        // the list.
        ReadObject(ObjectAt(children[i], childPosition), *object, childPosition);
      }
    }
  }

  void ReadMaterialLibrary(const TSceneJson& library) {
    const std::string where = FSource + ": MaterialLibrary";
    CheckKeys(library, {"Materials"}, where);
    const TSceneJson& materials = ListAt(SettingAt(library, "Materials"), where + ".Materials");
    for (size_t i = 0; i < materials.size(); ++i) {
      const std::string position = where + ".Materials[" + std::to_string(i) + "]";
      const TSceneJson& settings = ObjectAt(materials[i], position);
      const std::string name = TSettingValue(SettingAt(settings, "Name"), position + ".Name").Name();
      std::vector<std::string> allowed = {"Name"};
      allowed.insert(allowed.end(), std::begin(kMaterialSettingNames), std::end(kMaterialSettingNames));
      CheckKeys(settings, allowed, where + " " + name);
      // Checked before AddMaterial, so a repeated name never adds a second entry.
      if (FStored.MaterialLibrary().LibMaterialByName(name))
        Fail(where + " " + name, "a second material has this name");
      ApplyMaterialSettings(settings, where + " " + name, FStored.MaterialLibrary().AddMaterial(name).Material());
    }
  }

  void ReadViewer(const TSceneJson& viewer) {
    const std::string where = FSource + ": Viewer";
    CheckKeys(viewer, {"Camera"}, where);
    TSettingValue(SettingAt(viewer, "Camera"), where + ".Camera", &FLinks)
        .Link([this, where](TGLBaseSceneObject& object) {
          // The link may name an object of any class. The cast gives null for one that isn't a
          // camera, and the load then fails.
          FStored.FViewerCamera = dynamic_cast<TGLCamera*>(&object);
          if (!FStored.FViewerCamera) Fail(where + ".Camera", FormatMessage(SNotACamera, object.Name()));
        });
  }

  void ResolveLinks() {
    for (const TSceneLink& link : FLinks) {
      TGLBaseSceneObject* target = FStored.FindObject(link.targetName);
      // The error points at the setting that made the reference, which was saved with the link.
      if (!target) Fail(link.where, FormatMessage(SNoObjectNamed, link.targetName));
      link.resolve(*target);
    }
  }

  TStoredScene& FStored;
  std::string FSource;
  std::vector<TSceneLink> FLinks;
};

TStoredScene::TStoredScene(std::string sourceName)
    : FSourceName(std::move(sourceName)),
      FScene(std::make_unique<TGLScene>()),
      FMaterialLibrary(std::make_unique<TGLMaterialLibrary>()) {}

TStoredScene::~TStoredScene() = default;

TGLBaseSceneObject* TStoredScene::FindObject(const std::string& name) const {
  const auto it = FObjectsByName.find(name);
  return it == FObjectsByName.end() ? nullptr : it->second;
}

std::unique_ptr<TStoredScene> ReadSceneDescription(std::string_view json, const std::string& sourceName) {
  TSceneJson document;
  try {
    document = TSceneJson::parse(json);
  } catch (const nlohmann::json::parse_error& error) {
    Fail(sourceName, ParseProblem(error));
  }
  // Valid JSON such as a bare list or number parses without error, so the top level needs its own
  // check before Read looks up keys.
  if (!document.is_object()) Fail(sourceName, "expected a JSON object at the top");

  auto stored = std::make_unique<TStoredScene>(sourceName);
  // The reader is a temporary that ends with this statement, while document outlives it, as the
  // setting values refer into the document.
  TSceneDescriptionReader(*stored, sourceName).Read(document);
  return stored;
}

std::unique_ptr<TStoredScene> LoadSceneDescription(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadBoundedFile(path, kMaxSceneDescriptionBytes, "scene description");
  // The view borrows bytes, which stay alive until parsing is over. The path doubles as the source
  // name in error messages.
  return ReadSceneDescription(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path);
}

std::unique_ptr<TStoredScene> LoadStoredScene() { return ReadSceneDescription(StoredSceneText(), kStoredSceneName); }

// Names and classes here have to match those in the scene description, so renaming one of these
// objects there needs the same change here.
TBenchObjects BenchObjects(const TStoredScene& stored) {
  return {stored.Object<TGLCube>("GLGround"), stored.Object<TGLCylinder>("GLCylinder1"),
          stored.Object<TGLSphere>("GLSphere1")};
}
