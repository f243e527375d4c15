/*
 * Builds the table from class names in a scene description to a creator and an ordered list of
 * settings. A setting pairs a key with a function that checks a TSettingValue and passes the
 * result to the object. MakeClass puts the placement settings first and the class's own after
 * them, so the order in which a class function lists its settings is the order they are meant to
 * be applied in. The table is built on the first lookup and only read afterwards. A refused value
 * throws from the setting, and the settings applied before it stay on the object.
 */
#include "SceneObjectClasses.h"

#include <algorithm>
#include <map>
#include <optional>

#include "base/Errors.h"
#include "scene/GLCamera.h"
#include "scene/GLFreeForm.h"
#include "scene/GLGeomObjects.h"
#include "scene/GLLightSource.h"
#include "scene/GLObjects.h"

namespace {

// Typed on the concrete class so that the lambdas below can call its setters directly; MakeClass
// wraps them into the base-class form that the table stores.
template <class T>
using TSettingOf = std::pair<std::string, std::function<void(T&, const TSettingValue&)>>;

// Settings every scene object takes, applied before those of its class.
template <class T>
std::vector<TSettingOf<T>> PlacementSettings() {
  return {
      {"Position", [](T& o, const TSettingValue& v) { o.SetPosition(v.Vector()); }},
      {"Direction", [](T& o, const TSettingValue& v) { o.SetDirection(v.Axis()); }},
      {"Up", [](T& o, const TSettingValue& v) { o.SetUp(v.Axis()); }},
      {"PitchAngle", [](T& o, const TSettingValue& v) { o.SetPitchAngle(v.Number()); }},
      {"TurnAngle", [](T& o, const TSettingValue& v) { o.SetTurnAngle(v.Number()); }},
      {"RollAngle", [](T& o, const TSettingValue& v) { o.SetRollAngle(v.Number()); }},
      {"Visible", [](T& o, const TSettingValue& v) { o.SetVisible(v.Flag()); }},
  };
}

template <class T>
TSettingOf<T> MaterialSetting() {
  // Works on the object's own material in place, so fields that the description leaves out keep
  // the values the object already has.
  return {"Material", [](T& o, const TSettingValue& v) { v.ApplyMaterial(o.Material()); }};
}

// own settings of the same name as a placement setting take its place.
template <class T>
TSceneObjectClass MakeClass(std::vector<TSettingOf<T>> own) {
  TSceneObjectClass result;
  result.create = [](TGLBaseSceneObject& parent) -> TGLBaseSceneObject* { return parent.AddNewChild<T>(); };
  auto settings = PlacementSettings<T>();
  // An own setting with a placement key replaces the function but keeps the placement setting's
  // position. The free form's Up, for example, stays third, after Direction and before PitchAngle,
  // and so also ahead of Scale and MeshFile.
  for (auto it = own.begin(); it != own.end();) {
    const auto placement =
        std::find_if(settings.begin(), settings.end(), [&](auto& s) { return s.first == it->first; });
    if (placement == settings.end()) {
      ++it;
      continue;
    }
    placement->second = it->second;
    // erase returns the element after the removed one, so the iterator moves on here without the
    // ++it of the other branch.
    it = own.erase(it);
  }
  settings.insert(settings.end(), own.begin(), own.end());
  // The cast is unchecked: a setting may only be given an object that the same entry's create has
  // made. apply is copied into the lambda because the local list is gone once this function
  // returns.
  for (auto& [key, apply] : settings) {
    result.settings.emplace_back(key, [apply = apply](TGLBaseSceneObject& object, const TSettingValue& value) {
      apply(static_cast<T&>(object), value);
    });
  }
  return result;
}

TSceneObjectClass LightSourceClass() {
  using TObject = TGLLightSource;
  return MakeClass<TObject>({
      {"SpotDirection", [](TObject& o, const TSettingValue& v) { o.SetSpotDirection(v.Axis()); }},
      {"SpotCutOff",
       [](TObject& o, const TSettingValue& v) {
         const float cutOff = v.Number();
         // 45 and 90 pass, 120 is refused, and 180 stands alone because OpenGL takes it as a light
         // that shines in all directions.
         if (!((cutOff >= 0 && cutOff <= 90) || cutOff == 180)) v.Fail("a spot cut-off lies in 0..90, or is 180");
         o.SetSpotCutOff(cutOff);
       }},
      {"ConstAttenuation", [](TObject& o, const TSettingValue& v) { o.SetConstAttenuation(v.Size()); }},
      {"LinearAttenuation", [](TObject& o, const TSettingValue& v) { o.SetLinearAttenuation(v.Size()); }},
      {"QuadraticAttenuation", [](TObject& o, const TSettingValue& v) { o.SetQuadraticAttenuation(v.Size()); }},
      {"Ambient", [](TObject& o, const TSettingValue& v) { o.Ambient().SetColor(v.Color()); }},
      {"Diffuse", [](TObject& o, const TSettingValue& v) { o.Diffuse().SetColor(v.Color()); }},
      {"Specular", [](TObject& o, const TSettingValue& v) { o.Specular().SetColor(v.Color()); }},
  });
}

TSceneObjectClass DummyCubeClass() {
  using TObject = TGLDummyCube;
  return MakeClass<TObject>({
      {"CubeSize", [](TObject& o, const TSettingValue& v) { o.SetCubeSize(v.Size()); }},
      {"ShowAxes", [](TObject& o, const TSettingValue& v) { o.SetShowAxes(v.Flag()); }},
  });
}

TSceneObjectClass CubeClass() {
  using TObject = TGLCube;
  return MakeClass<TObject>({
      {"CubeWidth", [](TObject& o, const TSettingValue& v) { o.SetCubeWidth(v.Size()); }},
      {"CubeHeight", [](TObject& o, const TSettingValue& v) { o.SetCubeHeight(v.Size()); }},
      {"CubeDepth", [](TObject& o, const TSettingValue& v) { o.SetCubeDepth(v.Size()); }},
      MaterialSetting<TObject>(),
  });
}

TSceneObjectClass SphereClass() {
  using TObject = TGLSphere;
  // Slices and Stacks go through Count, so 2.5, 0 and 10001 are refused before they reach the
  // sphere; the cylinder and the arrow line do the same.
  return MakeClass<TObject>({
      {"Radius", [](TObject& o, const TSettingValue& v) { o.SetRadius(v.Size()); }},
      {"Slices", [](TObject& o, const TSettingValue& v) { o.SetSlices(v.Count()); }},
      {"Stacks", [](TObject& o, const TSettingValue& v) { o.SetStacks(v.Count()); }},
      MaterialSetting<TObject>(),
  });
}

TSceneObjectClass CylinderClass() {
  using TObject = TGLCylinder;
  return MakeClass<TObject>({
      {"TopRadius", [](TObject& o, const TSettingValue& v) { o.SetTopRadius(v.Size()); }},
      {"BottomRadius", [](TObject& o, const TSettingValue& v) { o.SetBottomRadius(v.Size()); }},
      {"Height", [](TObject& o, const TSettingValue& v) { o.SetHeight(v.Size()); }},
      {"Slices", [](TObject& o, const TSettingValue& v) { o.SetSlices(v.Count()); }},
      {"Stacks", [](TObject& o, const TSettingValue& v) { o.SetStacks(v.Count()); }},
      MaterialSetting<TObject>(),
  });
}

TSceneObjectClass ArrowLineClass() {
  using TObject = TGLArrowLine;
  return MakeClass<TObject>({
      {"Height", [](TObject& o, const TSettingValue& v) { o.SetHeight(v.Size()); }},
      {"TopRadius", [](TObject& o, const TSettingValue& v) { o.SetTopRadius(v.Size()); }},
      {"BottomRadius", [](TObject& o, const TSettingValue& v) { o.SetBottomRadius(v.Size()); }},
      {"TopArrowHeadHeight", [](TObject& o, const TSettingValue& v) { o.SetTopArrowHeadHeight(v.Size()); }},
      {"TopArrowHeadRadius", [](TObject& o, const TSettingValue& v) { o.SetTopArrowHeadRadius(v.Size()); }},
      {"BottomArrowHeadHeight", [](TObject& o, const TSettingValue& v) { o.SetBottomArrowHeadHeight(v.Size()); }},
      {"BottomArrowHeadRadius", [](TObject& o, const TSettingValue& v) { o.SetBottomArrowHeadRadius(v.Size()); }},
      {"Slices", [](TObject& o, const TSettingValue& v) { o.SetSlices(v.Count()); }},
      MaterialSetting<TObject>(),
  });
}

// A mesh read from a file. Its Scale and Up ("+Z": the file's up axis) are a hull's, and apply to
// the file's vertices as it is read, so MeshFile comes after them whatever their order in the file;
// an Up given as a vector is the object's own up axis, as for every object.
TSceneObjectClass FreeFormClass() {
  using TObject = TWorldFreeForm;
  // The order of this list matters: everything that MeshFile uses must already be on the object
  // when its entry runs.
  return MakeClass<TObject>({
      {"Up",
       [](TObject& o, const TSettingValue& v) {
         // One key serves two meanings, so a description can give the object's up axis or the
         // file's, not both. A text leaves the object's own Up untouched.
         if (!v.Json().is_string()) return o.SetUp(v.Axis());
         const std::optional<TMeshUpAxis> up = ParseMeshUpAxis(v.Name());
         if (!up) v.Fail("expected one of +Y, +Z, -Y, -Z, +X, -X, or an axis [x, y, z]");
         // Only recorded here; it takes effect when the MeshFile setting hands the orientation to
         // OrientMeshes.
         o.orientation.up = *up;
       }},
      {"Scale", [](TObject& o, const TSettingValue& v) { o.orientation.scale = v.Positive(); }},
      MaterialSetting<TObject>(),
      {"MeshFile",
       [](TObject& o, const TSettingValue& v) {
         // Holds the path after Path has joined it to the description's folder, not the text as
         // written in the description.
         o.meshFile = v.Path();
         try {
           o.LoadFromFile(o.meshFile);
         } catch (const vorlix::Exception& e) {
           // Throws the loader's message again with the place in the description in front, so the
           // reader learns which object names the file.
           v.Fail(e.what());
         }
         // Must follow the load, since it works on the meshes just read. Without Scale or a text
         // Up, the orientation still holds its initial values.
         OrientMeshes(o.MeshObjects(), o.orientation);
       }},
  });
}

TSceneObjectClass CameraClass() {
  using TObject = TGLCamera;
  return MakeClass<TObject>({
      {"TargetObject",
       [](TObject& o, const TSettingValue& v) {
         // The target may be described after the camera, so only its name is recorded now. The
         // lambda keeps a reference to the camera, which must therefore still exist when the links
         // are resolved.
         v.Link([&o](TGLBaseSceneObject& target) { o.SetTargetObject(&target); });
       }},
      {"FocalLength",
       [](TObject& o, const TSettingValue& v) {
         if (v.Number() <= 0) v.Fail("a focal length must be greater than 0");
         o.SetFocalLength(v.Number());
       }},
      {"NearPlane",
       [](TObject& o, const TSettingValue& v) {
         if (v.Number() <= 0) v.Fail("the near plane must be greater than 0");
         o.SetNearPlane(v.Number());
       }},
      {"DepthOfView",
       [](TObject& o, const TSettingValue& v) {
         // Compares with the plane the camera has at this moment, so NearPlane has to stay ahead
         // of this entry. With a NearPlane of 1, a depth of 1 is refused and 1.5 passes.
         if (v.Number() <= o.NearPlane()) v.Fail("the depth of view must be greater than the near plane");
         o.SetDepthOfView(v.Number());
       }},
  });
}

const std::map<std::string, TSceneObjectClass>& Classes() {
  // A local static is built once, on the first call, even with several threads. The key is the
  // name a description writes, which need not be the C++ class: TGLFreeForm creates a
  // TWorldFreeForm.
  static const std::map<std::string, TSceneObjectClass> classes = {
      {"TGLLightSource", LightSourceClass()}, {"TGLDummyCube", DummyCubeClass()}, {"TGLCube", CubeClass()},
      {"TGLSphere", SphereClass()},           {"TGLCylinder", CylinderClass()},   {"TGLArrowLine", ArrowLineClass()},
      {"TGLCamera", CameraClass()},           {"TGLFreeForm", FreeFormClass()},
  };
  return classes;
}

}  // namespace

const TSceneObjectClass* FindSceneObjectClass(const std::string& className) {
  // The match is exact, including case. The returned pointer stays valid until the program ends,
  // because the table is never changed.
  const auto it = Classes().find(className);
  return it == Classes().end() ? nullptr : &it->second;
}

std::string SceneObjectClassNames() {
  std::string names;
  // The map is sorted, so the list is alphabetical whatever the order above: "TGLArrowLine,
  // TGLCamera, TGLCube" and so on.
  for (const auto& [name, sceneClass] : Classes()) names += (names.empty() ? "" : ", ") + name;
  return names;
}
