/*
 * Turns JSON text into a live scene in two passes. The reader first creates the objects, parents
 * before children, and queues references between them as links; then it resolves the queue by
 * name. Setting names are checked before the object they belong to is created, and the first
 * problem throws with the place where it was found. The caller gets the scene only once everything
 * has been read, so a failed read leaves no partial one behind. One name index serves the
 * duplicate check, the links and later lookups.
 */
#include "SceneDescription.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include "SceneObjectClasses.h"
#include "SceneSettingValue.h"

namespace {

// JSON parse errors carry a character offset; people look for lines.
std::string LineAndColumn(const QByteArray& text, int offset) {
  const QByteArray before = text.left(offset);
  const int line = static_cast<int>(before.count('\n')) + 1;
  const int column = offset - static_cast<int>(before.lastIndexOf('\n'));
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Never returns, so callers may use a pointer right after a null check that ends here.
[[noreturn]] void Fail(const std::string& where, const std::string& problem) {
  throw vorlix::Exception(where + ": " + problem);
}

// Makes a misspelt setting an error instead of letting it pass unnoticed. It does not notice
// missing settings; those surface where they are read.
void CheckKeys(const QJsonObject& object, const std::vector<std::string>& allowed, const std::string& where) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    const std::string key = it.key().toStdString();
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) Fail(where, "unknown setting \"" + key + "\"");
  }
}

QJsonObject ObjectAt(const QJsonValue& value, const std::string& where) {
  if (!value.isObject()) Fail(where, "expected an object");
  return value.toObject();
}

// A missing key reads as an undefined value and fails here too, so a Scene without Objects is
// reported as "expected a list".
QJsonArray ListAt(const QJsonValue& value, const std::string& where) {
  if (!value.isArray()) Fail(where, "expected a list");
  return value.toArray();
}

}  // namespace

// One reader serves one description: FLinks is filled while reading and not cleared afterwards.
class TSceneDescriptionReader {
 public:
  TSceneDescriptionReader(TStoredScene& stored, std::string source) : FStored(stored), FSource(std::move(source)) {}

  void Read(const QJsonObject& description) {
    CheckKeys(description, {"Scene", "MaterialLibrary", "Viewer"}, FSource);
    if (!description.contains("Scene")) Fail(FSource, "the description has no \"Scene\"");
    ReadScene(ObjectAt(description["Scene"], FSource + ": Scene"));
    if (description.contains("MaterialLibrary"))
      ReadMaterialLibrary(ObjectAt(description["MaterialLibrary"], FSource + ": MaterialLibrary"));
    if (!description.contains("Viewer")) Fail(FSource, "the description has no \"Viewer\"");
    ReadViewer(ObjectAt(description["Viewer"], FSource + ": Viewer"));
    // Has to come last, because a link may name an object that stands later in the description,
    // and ReadViewer queues one as well.
    ResolveLinks();
  }

 private:
  void ReadScene(const QJsonObject& scene) {
    const std::string where = FSource + ": Scene";
    CheckKeys(scene, {"Objects"}, where);
    ReadObjects(scene["Objects"], FStored.Scene().Objects(), where);
  }

  void ReadObjects(const QJsonValue& list, TGLBaseSceneObject& parent, const std::string& where) {
    const QJsonArray objects = ListAt(list, where + ".Objects");
    for (int i = 0; i < objects.size(); ++i)
      ReadObject(ObjectAt(objects[i], where + ".Objects[" + std::to_string(i) + "]"), parent,
                 where + ".Objects[" + std::to_string(i) + "]");
  }

  void ReadObject(const QJsonObject& settings, TGLBaseSceneObject& parent, const std::string& position) {
    const std::string name = TSettingValue(settings["Name"], position + ".Name").Name();
    // Up to here errors can only cite the position in the list; from here on they cite the
    // object's name.
    const std::string where = FSource + ": " + name;
    // Names must be unique in the whole tree, not just among siblings, since links look them up in
    // one flat map.
    if (FStored.FObjectsByName.count(name)) Fail(where, "a second object has this name");
    const std::string className = TSettingValue(settings["Class"], where + ".Class").Name();
    const TSceneObjectClass* sceneClass = FindSceneObjectClass(className);
    if (!sceneClass) Fail(where, "unknown class \"" + className + "\" (known: " + SceneObjectClassNames() + ")");

    std::vector<std::string> allowed = {"Name", "Class", "Children"};
    // The class's table of settings is used twice: here for the names it accepts, below for the
    // functions that apply them.
    for (const auto& [key, apply] : sceneClass->settings) allowed.push_back(key);
    CheckKeys(settings, allowed, where);

    TGLBaseSceneObject* object = sceneClass->create(parent);
    object->SetName(name);
    // Registered before the children are read, so a child that repeats its parent's name is
    // caught.
    FStored.FObjectsByName[name] = object;
    // Settings are applied in the table's order, whatever their order in the JSON. One that is
    // absent is skipped, which leaves the object as it was created.
    for (const auto& [key, apply] : sceneClass->settings) {
      const QString jsonKey = QString::fromStdString(key);
      if (settings.contains(jsonKey)) apply(*object, TSettingValue(settings[jsonKey], where + "." + key, &FLinks));
    }
    if (settings.contains("Children")) {
      const QJsonArray children = ListAt(settings["Children"], where + ".Children");
      for (int i = 0; i < children.size(); ++i) {
        const std::string childPosition = where + ".Children[" + std::to_string(i) + "]";
        ReadObject(ObjectAt(children[i], childPosition), *object, childPosition);
      }
    }
  }

  void ReadMaterialLibrary(const QJsonObject& library) {
    const std::string where = FSource + ": MaterialLibrary";
    CheckKeys(library, {"Materials"}, where);
    const QJsonArray materials = ListAt(library["Materials"], where + ".Materials");
    for (int i = 0; i < materials.size(); ++i) {
      const std::string position = where + ".Materials[" + std::to_string(i) + "]";
      const QJsonObject settings = ObjectAt(materials[i], position);
      const std::string name = TSettingValue(settings["Name"], position + ".Name").Name();
      std::vector<std::string> allowed = {"Name"};
      allowed.insert(allowed.end(), std::begin(kMaterialSettingNames), std::end(kMaterialSettingNames));
      CheckKeys(settings, allowed, where + " " + name);
      // Materials are checked only against each other, so a material and a scene object may share
      // a name.
      if (FStored.MaterialLibrary().LibMaterialByName(name))
        Fail(where + " " + name, "a second material has this name");
      ApplyMaterialSettings(settings, where + " " + name, FStored.MaterialLibrary().AddMaterial(name).Material());
    }
  }

  void ReadViewer(const QJsonObject& viewer) {
    const std::string where = FSource + ": Viewer";
    CheckKeys(viewer, {"Camera"}, where);
    // The lambda runs when the links are resolved, after this function has returned, so it holds
    // its own copy of where. The class check has to wait until then as well, as only the target's
    // name is known here.
    TSettingValue(viewer["Camera"], where + ".Camera", &FLinks).Link([this, where](TGLBaseSceneObject& object) {
      FStored.FViewerCamera = dynamic_cast<TGLCamera*>(&object);
      if (!FStored.FViewerCamera) Fail(where + ".Camera", object.Name() + " is not a camera");
    });
  }

  void ResolveLinks() {
    for (const TSceneLink& link : FLinks) {
      TGLBaseSceneObject* target = FStored.FindObject(link.targetName);
      if (!target) Fail(link.where, "no object is named \"" + link.targetName + "\"");
      link.resolve(*target);
    }
  }

  TStoredScene& FStored;
  std::string FSource;
  std::vector<TSceneLink> FLinks;
};

TStoredScene::TStoredScene()
    : FScene(std::make_unique<TGLScene>()), FMaterialLibrary(std::make_unique<TGLMaterialLibrary>()) {}

TStoredScene::~TStoredScene() = default;

TGLBaseSceneObject* TStoredScene::FindObject(const std::string& name) const {
  // Uses find because operator[] would add a null entry for an unknown name, and is not available
  // on a const map.
  const auto it = FObjectsByName.find(name);
  return it == FObjectsByName.end() ? nullptr : it->second;
}

std::unique_ptr<TStoredScene> ReadSceneDescription(const QByteArray& json, const QString& sourceName) {
  const std::string source = sourceName.toStdString();
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError)
    Fail(source, LineAndColumn(json, error.offset) + ": " + error.errorString().toStdString());
  // An array at the top is valid JSON and passes the parse check, so it needs a check of its own.
  if (!document.isObject()) Fail(source, "expected a JSON object at the top");

  auto stored = std::make_unique<TStoredScene>();
  TSceneDescriptionReader(*stored, source).Read(document.object());
  return stored;
}

std::unique_ptr<TStoredScene> LoadSceneDescription(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw vorlix::Exception("Cannot read the scene description " + path.toStdString() + ": " +
                            file.errorString().toStdString());
  return ReadSceneDescription(file.readAll(), path);
}
