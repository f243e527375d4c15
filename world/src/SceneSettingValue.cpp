/*
 * Turns JSON text into checked values and gives each refusal a place and a problem. ParseJsonText
 * reads the text and tracks where the parser is, so that repeated keys and deep nesting are
 * refused during reading. A TSettingValue then wraps one value with its place, and its readers
 * build on each other: Size, Count, Positive and Vector go through Number, and Axis goes through
 * Vector. Refusals end in FailAt, which throws, so a reader that returns has a valid value.
 * References to other objects are not followed here but added to the caller's list.
 */
#include "SceneSettingValue.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <istream>
#include <limits>
#include <set>
#include <sstream>
#include <streambuf>

#include "base/Errors.h"
#include "base/MessageFormat.h"

namespace {

// FormatMessage fills the {} marks of these texts from its arguments in order, so a changed text
// must keep their number and sequence.
constexpr char SExpectedFound[] = "expected {}, found {}";
constexpr char SNotASize[] = "expected a number of 0 or more, found {}";
constexpr char SNotACount[] = "expected a whole number from 1 to 10000, found {}";
constexpr char SUnknownBlendingMode[] =
    "unknown blending mode \"{}\" (expected bmOpaque, bmTransparency or bmAdditive)";
constexpr char SUnknownMaterialField[] = "unknown field \"{}\"";
constexpr char SOutOfBounds[] = "must lie in {}..{}{} (found {})";
constexpr char SBeyondBound[] = "must be at most {}{} (found {})";
constexpr char SGivenTwice[] = "\"{}\" is given twice (again on line {})";

}  // namespace

const char* JsonKind(const TSceneJson& value) {
  switch (value.type()) {
    case TSceneJson::value_t::null:
      return "null";
    case TSceneJson::value_t::boolean:
      return "true or false";
    case TSceneJson::value_t::number_integer:
    case TSceneJson::value_t::number_unsigned:
    case TSceneJson::value_t::number_float:
      return "a number";
    case TSceneJson::value_t::string:
      return "a text";
    case TSceneJson::value_t::array:
      return "a list";
    case TSceneJson::value_t::object:
      return "an object";
    // SettingAt returns a discarded value for an absent key, which is how a message comes to say
    // "found nothing".
    case TSceneJson::value_t::binary:
    case TSceneJson::value_t::discarded:
      break;
  }
  return "nothing";
}

void FailAt(const std::string& where, const std::string& problem) {
  throw vorlix::EParseError(FormatMessage(vorlix::SInSource, where, problem), 0);
}

namespace {

// The text as the parser reads it, a byte at a time, telling how far it has read, so that what the
// parser's callback refuses can be given its line. It only reads: the cast is the stream buffer's
// interface, which takes a mutable area.
class TTextBuffer : public std::streambuf {
 public:
  // The read area spans the whole text, so the base class reports the end of input when it is used
  // up and no refill is needed. The text is not copied and must outlive the buffer.
  explicit TTextBuffer(std::string_view text) {
    char* begin = const_cast<char*>(text.data());
    setg(begin, begin, begin + text.size());
  }
  std::size_t Read() const { return static_cast<std::size_t>(gptr() - eback()); }
};

// One object or list the parser is inside: where it is, as the readers' messages name places
// ("Robot.Hull", "Scene.Objects[2].Body"), and what it holds so far.
struct TOpenValue {
  std::string place;
  bool isObject = false;
  std::set<std::string> keys;  // an object's keys read so far
  std::string lastKey;
  size_t items = 0;  // a list's items begun so far
};

// Naming a place in a list also counts the item, so call this once per object or list opened. With
// items at 2, "Scene.Objects" gives "Scene.Objects[2]" and moves on to 3. The outermost object has
// an empty place, so its members are named by key alone.
std::string PlaceOfNext(TOpenValue& parent) {
  if (!parent.isObject) return parent.place + "[" + std::to_string(parent.items++) + "]";
  return parent.place.empty() ? parent.lastKey : parent.place + "." + parent.lastKey;
}

}  // namespace

TSceneJson ParseJsonText(std::string_view text, const std::string& sourceName, int deepest) {
  TTextBuffer buffer(text);
  std::istream stream(&buffer);
  // Lines count from 1: after two newlines the answer is 3. It scans the text from the start on
  // each call, so it is used only when a message is being made.
  const auto lineRead = [&] { return 1 + std::count(text.data(), text.data() + buffer.Read(), '\n'); };
  std::vector<TOpenValue> open;
  try {
    // A key given twice would leave only its last value, without a word: the reader must see
    // every value the file gives.
    const auto check = [&](int depth, TSceneJson::parse_event_t event, TSceneJson& parsed) {
      using TEvent = TSceneJson::parse_event_t;
      if (depth > deepest) FailAt(sourceName, "nested deeper than " + std::to_string(deepest) + " levels");
      switch (event) {
        case TEvent::object_start:
        case TEvent::array_start: {
          TOpenValue value;
          // The parent is still the last open value here, so its place must be used before the new
          // one is pushed.
          value.place = open.empty() ? "" : PlaceOfNext(open.back());
          value.isObject = event == TEvent::object_start;
          open.push_back(std::move(value));
          break;
        }
        case TEvent::object_end:
        case TEvent::array_end:
          open.pop_back();
          break;
        case TEvent::key: {
          TOpenValue& object = open.back();
          object.lastKey = parsed.get<std::string>();
          // The set belongs to one object, so the same key may appear in different objects. In
          // {"a": 1, "a": 2} the second insert finds "a" present and the text is refused.
          if (!object.keys.insert(object.lastKey).second)
            FailAt(object.place.empty() ? sourceName : sourceName + ": " + object.place,
                   FormatMessage(SGivenTwice, object.lastKey, lineRead()));
          break;
        }
        case TEvent::value:
          // Plain items are counted here, while objects and lists are counted by PlaceOfNext. Both
          // are needed for correct indices: in [5, {}] the 5 raises the count to 1 and the object
          // is named [1].
          if (!open.empty() && !open.back().isObject) ++open.back().items;
          break;
      }
      // The parser drops a value for which its callback returns false; this one keeps all that it
      // does not refuse by throwing.
      return true;
    };
    return TSceneJson::parse(stream, check);
  } catch (const TSceneJson::parse_error& error) {
    // The parser's own message says where ("... at line 3, column 1: ..."); keep that part.
    const std::string what = error.what();
    const size_t line = what.find("line ");
    FailAt(sourceName, line == std::string::npos ? what : what.substr(line));
  } catch (const TSceneJson::exception& error) {
    // A number too large for a double ("1e999") is the parser's out_of_range, without a place.
    const std::string what = error.what();
    // The library starts its messages with a bracketed identifier; the text after "] " is the part
    // worth showing.
    const size_t text = what.find("] ");
    FailAt(sourceName + ": line " + std::to_string(lineRead()),
           text == std::string::npos ? what : what.substr(text + 2));
  }
}

std::string FigureText(double value) {
  std::ostringstream text;
  // The stream's default of six significant digits applies, so 1234567 reads 1.23457e+06.
  text << value;
  return text.str();
}

void CheckWithin(float value, double least, double most, const std::string& where, std::string_view unit,
                 std::string_view why) {
  // The bounds as the values are held: 0.01 given is the float just below 0.01.
  if (value >= static_cast<float>(least) && value <= static_cast<float>(most)) return;
  // For 60 with the unit " m", bounds 0..50 give "must be at most 50 m (found 60)" and bounds
  // 1..50 give "must lie in 1..50 m (found 60)".
  std::string problem = least == 0
                            ? FormatMessage(SBeyondBound, FigureText(most), unit, FigureText(value))
                            : FormatMessage(SOutOfBounds, FigureText(least), FigureText(most), unit, FigureText(value));
  if (!why.empty()) problem += ": " + std::string(why);
  FailAt(where, problem);
}

void CheckFields(const TSceneJson& object, const std::vector<std::string>& known, const std::string& where) {
  if (!object.is_object()) FailAt(where, FormatMessage(SExpectedFound, "an object", JsonKind(object)));
  // The library holds an object's keys sorted, so the first unknown key reported is the first by
  // name, not by position in the text.
  for (const auto& [key, value] : object.items()) {
    if (std::find(known.begin(), known.end(), key) == known.end()) FailAt(where, "unknown field \"" + key + "\"");
  }
}

const TSceneJson& SettingAt(const TSceneJson& object, const std::string& key) {
  // Shared by all calls and alive until the program ends, so returning a reference to it is valid.
  // It fails every type check of the readers, so an absent value is refused in the same way as one
  // of the wrong type.
  static const TSceneJson kNothing(TSceneJson::value_t::discarded);
  const auto it = object.find(key);
  return it == object.end() ? kNothing : *it;
}

void TSettingValue::Fail(const std::string& problem) const { FailAt(FWhere, problem); }

float TSettingValue::Number() const {
  if (!FValue.is_number()) Fail(FormatMessage(SExpectedFound, "a number", JsonKind(FValue)));
  const double value = FValue.get<double>();
  // The range is tested on the double, before narrowing: 1e39 is finite as a double but too large
  // for a float.
  if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) Fail("not a finite number");
  return static_cast<float>(value);
}

float TSettingValue::Size() const {
  const float value = Number();
  if (value < 0) Fail(FormatMessage(SNotASize, std::to_string(value)));
  return value;
}

int TSettingValue::Count() const {
  const double value = Number();
  // 3.0 counts as whole and 2.5 does not. The range test comes before the cast because converting
  // a number outside int's range is undefined.
  if (value != std::floor(value) || value < 1 || value > 10000) Fail(FormatMessage(SNotACount, std::to_string(value)));
  return static_cast<int>(value);
}

bool TSettingValue::Flag() const {
  if (!FValue.is_boolean()) Fail(FormatMessage(SExpectedFound, "true or false", JsonKind(FValue)));
  return FValue.get<bool>();
}

glm::vec3 TSettingValue::Vector() const {
  // Each component is read as a value of its own with its index in the place, so a bad second
  // number is reported at "Position[1]".
  if (!FValue.is_array() || FValue.size() != 3) Fail("expected a list of three numbers [x, y, z]");
  glm::vec3 vector;
  for (int i = 0; i < 3; ++i)
    vector[i] = TSettingValue(FValue[std::size_t(i)], FWhere + "[" + std::to_string(i) + "]").Number();
  return vector;
}

glm::vec3 TSettingValue::Axis() const {
  const glm::vec3 axis = Vector();
  // Only an exact zero vector is refused; the axis is returned with the length it was given.
  if (axis == glm::vec3(0.0f)) Fail("an axis cannot be (0, 0, 0)");
  return axis;
}

glm::vec4 TSettingValue::Color() const {
  if (!FValue.is_array() || FValue.size() != 4) Fail("expected a colour as four numbers [red, green, blue, alpha]");
  glm::vec4 color;
  for (int i = 0; i < 4; ++i) {
    const TSettingValue component(FValue[std::size_t(i)], FWhere + "[" + std::to_string(i) + "]");
    color[i] = component.Number();
    if (color[i] < 0 || color[i] > 1) component.Fail("a colour component must lie in 0..1");
  }
  return color;
}

TBlendingMode TSettingValue::BlendingMode() const {
  const std::string mode = Name();
  if (mode == "bmOpaque") return bmOpaque;
  if (mode == "bmTransparency") return bmTransparency;
  if (mode == "bmAdditive") return bmAdditive;
  // Fail never returns, so no return statement has to follow.
  Fail(FormatMessage(SUnknownBlendingMode, mode));
}

float TSettingValue::Positive() const {
  const float value = Number();
  if (!(value > 0)) Fail("must be > 0");
  return value;
}

std::string TSettingValue::Path() const {
  const std::string path = Name();
  // An absolute path ignores the folder. With the folder "data", "hull.obj" becomes
  // "data/hull.obj", or the platform's own separator between the two. Whether the file exists is
  // not checked here.
  if (FFolder.empty() || std::filesystem::path(path).is_absolute()) return path;
  return (std::filesystem::path(FFolder) / path).string();
}

std::string TSettingValue::Name() const {
  // The type test must come first, since get_ref throws the library's own error, without a place,
  // for anything but a string.
  if (!FValue.is_string() || FValue.get_ref<const std::string&>().empty())
    Fail(FormatMessage(SExpectedFound, "a non-empty text", JsonKind(FValue)));
  return FValue.get<std::string>();
}

void TSettingValue::ApplyMaterial(TGLMaterial& material) const {
  if (!FValue.is_object()) Fail(FormatMessage(SExpectedFound, "an object of material settings", JsonKind(FValue)));
  // Checks every key before applying any, so an unknown field leaves the material untouched. A bad
  // value is found only while applying, after earlier fields may have been set.
  for (const auto& [key, value] : FValue.items()) {
    if (std::find(std::begin(kMaterialSettingNames), std::end(kMaterialSettingNames), key) ==
        std::end(kMaterialSettingNames))
      Fail(FormatMessage(SUnknownMaterialField, key));
  }
  ApplyMaterialSettings(FValue, FWhere, material);
}

void TSettingValue::Link(std::function<void(TGLBaseSceneObject&)> resolve) const {
  // The name is checked now, but nothing tells yet whether such an object exists; the place goes
  // along for a later message.
  if (!FLinks) Fail("a reference to another object is not allowed here");
  FLinks->push_back({Name(), FWhere, std::move(resolve)});
}

void ApplyMaterialSettings(const TSceneJson& settings, const std::string& where, TGLMaterial& material) {
  auto value = [&](const char* key) { return TSettingValue(SettingAt(settings, key), where + "." + key); };
  // Colours and shininess go to the front face only, while the blending mode belongs to the
  // material as a whole. A key that is absent leaves the present value alone.
  TGLFaceProperties& front = material.FrontProperties();
  if (settings.contains("Ambient")) front.Ambient().SetColor(value("Ambient").Color());
  if (settings.contains("Diffuse")) front.Diffuse().SetColor(value("Diffuse").Color());
  if (settings.contains("Specular")) front.Specular().SetColor(value("Specular").Color());
  if (settings.contains("Emission")) front.Emission().SetColor(value("Emission").Color());
  if (settings.contains("Shininess")) {
    const TSettingValue shininess = value("Shininess");
    const float exponent = shininess.Number();
    // 0..128 is the range OpenGL accepts for the specular exponent.
    if (exponent < 0 || exponent > 128) shininess.Fail("the shininess must lie in 0..128");
    front.SetShininess(exponent);
  }
  if (settings.contains("BlendingMode")) material.SetBlendingMode(value("BlendingMode").BlendingMode());
}
