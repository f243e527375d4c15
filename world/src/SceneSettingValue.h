#pragma once
// One setting of a stored scene description, with the checks that turn a JSON value into the
// value a scene object takes. Every failure names the place in the description.
#include <functional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include "scene/GLBaseSceneObject.h"
#include "scene/GLMaterial.h"

using TSceneJson = nlohmann::json;

// A reference by name to another stored object, resolved after the whole description is read.
struct TSceneLink {
  std::string targetName;
  std::string where;
  std::function<void(TGLBaseSceneObject&)> resolve;
};

// The value stored under key in object, or a value that is nothing at all when there is none.
// object must be a JSON object; the result lives as long as object.
const TSceneJson& SettingAt(const TSceneJson& object, const std::string& key);

class TSettingValue {
 public:
  // value must outlive this object. links collects the references this value records; null where
  // references are not allowed.
  // folder: where a relative Path() is taken from (empty: the current directory).
  TSettingValue(const TSceneJson& value, std::string where, std::vector<TSceneLink>* links = nullptr,
                std::string folder = {})
      : FValue(value), FWhere(std::move(where)), FLinks(links), FFolder(std::move(folder)) {}

  // Any finite number.
  float Number() const;
  // A finite number >= 0 (sizes, distances, attenuations).
  float Size() const;
  // A whole number >= 1 (tessellation).
  int Count() const;
  bool Flag() const;
  // Three finite numbers.
  glm::vec3 Vector() const;
  // Three finite numbers, not all zero (a direction or an up axis).
  glm::vec3 Axis() const;
  // Red, green, blue, alpha, each in 0..1.
  glm::vec4 Color() const;
  // "bmOpaque", "bmTransparency" or "bmAdditive".
  TBlendingMode BlendingMode() const;
  // A finite number > 0 (a mass, a scale).
  float Positive() const;
  // A non-empty text.
  std::string Name() const;
  // A file's path: a non-empty text, taken from the folder when relative.
  std::string Path() const;
  // A JSON object of material settings (Diffuse, Ambient, ..., BlendingMode) applied to material.
  void ApplyMaterial(TGLMaterial& material) const;
  // Records a reference by name, handed to resolve once every object has been read.
  void Link(std::function<void(TGLBaseSceneObject&)> resolve) const;

  const TSceneJson& Json() const { return FValue; }
  const std::string& Where() const { return FWhere; }
  // Throws vorlix::Exception with the place and the problem.
  [[noreturn]] void Fail(const std::string& problem) const;

 private:
  const TSceneJson& FValue;
  std::string FWhere;
  std::vector<TSceneLink>* FLinks;
  std::string FFolder;
};

// What every reader of our JSON files shares, so that the scene's, the robot files' and the world
// files' messages read alike: "SOURCE: PLACE: PROBLEM".

// Parses text, refusing objects and lists nested deeper than deepest. Throws vorlix::EParseError
// "SOURCE: line N, column M: ..." (the parser's place) or "SOURCE: nested deeper than N levels".
TSceneJson ParseJsonText(std::string_view text, const std::string& sourceName, int deepest);
// Throws "WHERE: expected an object, found ..." for another value and "WHERE: unknown field \"KEY\""
// for a key not in known.
void CheckFields(const TSceneJson& object, const std::vector<std::string>& known, const std::string& where);
// The kind of a JSON value as messages say it: "a number", "a text", "a list", ...
const char* JsonKind(const TSceneJson& value);
// A number as messages write it: 0.01, 50, 1e+06.
std::string FigureText(double value);
// Throws "WHERE: must lie in LEAST..MOST UNIT (found VALUE): WHY" for a value outside least..most (as floats)
// ("must be at most MOST UNIT" when least is 0: the caller has refused 0 and below); unit begins
// with its space, why may be empty.
void CheckWithin(float value, double least, double most, const std::string& where, std::string_view unit = "",
                 std::string_view why = "");
// Throws vorlix::EParseError "WHERE: PROBLEM".
[[noreturn]] void FailAt(const std::string& where, const std::string& problem);

// The material settings of the library's entries and of the objects' "Material", in the order
// they are applied.
inline const char* const kMaterialSettingNames[] = {"Ambient",  "Diffuse",   "Specular",
                                                    "Emission", "Shininess", "BlendingMode"};
// Applies the material settings present in settings (a JSON object) to material; other keys are
// ignored here (the caller checks for unknown keys).
void ApplyMaterialSettings(const TSceneJson& settings, const std::string& where, TGLMaterial& material);
