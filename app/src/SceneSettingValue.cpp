/*
 * Turns JSON values from scene settings into checked C++ values and applies them to materials.
 * Each reader tests its input and reports a problem through Fail, which throws with the value's
 * path in front, so bad input is never replaced by a default. The readers build on one another:
 * Size and Count go through Number, Axis through Vector, and lists wrap each element in a value of
 * its own whose path ends in the index. References to other objects are only queued, with a
 * callback to run on the object.
 */
#include "SceneSettingValue.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QJsonArray>

#include "base/Errors.h"

namespace {

// The words complete "found ..." in the messages. Undefined, which QJsonObject gives for an absent
// key, leaves the switch and reads as "nothing".
const char* JsonKind(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::Null:
      return "null";
    case QJsonValue::Bool:
      return "true or false";
    case QJsonValue::Double:
      return "a number";
    case QJsonValue::String:
      return "a text";
    case QJsonValue::Array:
      return "a list";
    case QJsonValue::Object:
      return "an object";
    case QJsonValue::Undefined:
      break;
  }
  return "nothing";
}

}  // namespace

// Always throws, so the lines after a failed check can rely on what was checked; BlendingMode even
// ends on this call without a return.
void TSettingValue::Fail(const std::string& problem) const { throw vorlix::Exception(FWhere + ": " + problem); }

float TSettingValue::Number() const {
  if (!FValue.isDouble()) Fail(std::string("expected a number, found ") + JsonKind(FValue));
  const double value = FValue.toDouble();
  // Tested as a double, because converting a value beyond float's range is undefined: 1e39 is
  // refused here, float's largest being about 3.4e38.
  if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) Fail("the number is out of range");
  return static_cast<float>(value);
}

float TSettingValue::Size() const {
  const float value = Number();
  if (value < 0) Fail("expected a number of 0 or more, found " + std::to_string(value));
  return value;
}

int TSettingValue::Count() const {
  // Whole numbers up to 10000 are exact in a float, so the detour through Number cannot spoil the
  // floor test below.
  const double value = Number();
  if (value != std::floor(value) || value < 1 || value > 10000)
    Fail("expected a whole number from 1 to 10000, found " + std::to_string(value));
  return static_cast<int>(value);
}

bool TSettingValue::Flag() const {
  if (!FValue.isBool()) Fail(std::string("expected true or false, found ") + JsonKind(FValue));
  return FValue.toBool();
}

glm::vec3 TSettingValue::Vector() const {
  // toArray gives an empty list for any other kind, so it can be taken before the check.
  const QJsonArray items = FValue.toArray();
  if (!FValue.isArray() || items.size() != 3) Fail("expected a list of three numbers [x, y, z]");
  glm::vec3 vector;
  // The index goes into the path: a text in second place under "Ball.Position" is reported at
  // "Ball.Position[1]".
  for (int i = 0; i < 3; ++i) vector[i] = TSettingValue(items[i], FWhere + "[" + std::to_string(i) + "]").Number();
  return vector;
}

glm::vec3 TSettingValue::Axis() const {
  const glm::vec3 axis = Vector();
  // An exact comparison: a tiny axis passes, and the result keeps its length, not normalised.
  if (axis == glm::vec3(0.0f)) Fail("an axis cannot be (0, 0, 0)");
  return axis;
}

glm::vec4 TSettingValue::Color() const {
  const QJsonArray items = FValue.toArray();
  if (!FValue.isArray() || items.size() != 4) Fail("expected a colour as four numbers [red, green, blue, alpha]");
  glm::vec4 color;
  for (int i = 0; i < 4; ++i) {
    const TSettingValue component(items[i], FWhere + "[" + std::to_string(i) + "]");
    color[i] = component.Number();
    // Fails on the component, not the list, so that [0, 0, 1.5, 1] is reported at index 2.
    if (color[i] < 0 || color[i] > 1) component.Fail("a colour component must lie in 0..1");
  }
  return color;
}

TBlendingMode TSettingValue::BlendingMode() const {
  const std::string mode = Name();
  if (mode == "bmOpaque") return bmOpaque;
  if (mode == "bmTransparency") return bmTransparency;
  if (mode == "bmAdditive") return bmAdditive;
  Fail("unknown blending mode \"" + mode + "\" (expected bmOpaque, bmTransparency or bmAdditive)");
}

std::string TSettingValue::Name() const {
  if (!FValue.isString() || FValue.toString().isEmpty())
    Fail(std::string("expected a non-empty text, found ") + JsonKind(FValue));
  return FValue.toString().toStdString();
}

void TSettingValue::ApplyMaterial(TGLMaterial& material) const {
  if (!FValue.isObject()) Fail(std::string("expected an object of material settings, found ") + JsonKind(FValue));
  const QJsonObject settings = FValue.toObject();
  for (auto it = settings.begin(); it != settings.end(); ++it) {
    // All names are checked before any setting is applied, so a misspelt one leaves the material
    // untouched.
    if (std::find(std::begin(kMaterialSettingNames), std::end(kMaterialSettingNames), it.key()) ==
        std::end(kMaterialSettingNames))
      Fail("unknown material setting \"" + it.key().toStdString() + "\"");
  }
  ApplyMaterialSettings(settings, FWhere, material);
}

void TSettingValue::Link(std::function<void(TGLBaseSceneObject&)> resolve) const {
  if (!FLinks) Fail("a reference to another object is not allowed here");
  // Name() throws on an empty or non-text value before anything is queued.
  FLinks->push_back({Name(), FWhere, std::move(resolve)});
}

// Absent keys keep the material's present values. Settings apply in the order below, so a bad
// Specular throws with Ambient and Diffuse already set. Unknown names are ignored here;
// ApplyMaterial is what refuses them.
void ApplyMaterialSettings(const QJsonObject& settings, const std::string& where, TGLMaterial& material) {
  auto value = [&](const char* key) { return TSettingValue(settings.value(key), where + "." + key); };
  TGLFaceProperties& front = material.FrontProperties();
  if (settings.contains("Ambient")) front.Ambient().SetColor(value("Ambient").Color());
  if (settings.contains("Diffuse")) front.Diffuse().SetColor(value("Diffuse").Color());
  if (settings.contains("Specular")) front.Specular().SetColor(value("Specular").Color());
  if (settings.contains("Emission")) front.Emission().SetColor(value("Emission").Color());
  if (settings.contains("Shininess")) {
    const TSettingValue shininess = value("Shininess");
    const float exponent = shininess.Number();
    // 128 is the largest specular exponent that OpenGL's fixed-function lighting accepts.
    if (exponent < 0 || exponent > 128) shininess.Fail("the shininess must lie in 0..128");
    front.SetShininess(exponent);
  }
  if (settings.contains("BlendingMode")) material.SetBlendingMode(value("BlendingMode").BlendingMode());
}
