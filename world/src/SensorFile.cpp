/*
 * Reads a robot's list of sensors from JSON into descriptions, refusing what a sensor of the given
 * type cannot use. ReadSensors takes each entry in a fixed order: name, type, allowed fields, then
 * values. The later steps rely on the earlier ones, since the allowed fields depend on the type
 * and ReadSensorValues counts on foreign fields having been refused. One table of fields per type
 * drives both the type lookup and the field check. Numbers are checked as doubles, and the first
 * problem throws with its place. CheckSensorPlacement is a separate pass for when the robot's box
 * is known.
 */
#include "SensorFile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string_view>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "base/MessageFormat.h"

namespace {

constexpr char SNotASensorName[] =
    "\"{}\" is not a sensor name (letters, digits and _, starting with a letter or _, at most {} characters)";
constexpr char SSecondSensor[] = "a second sensor is named \"{}\" (the first is Sensors[{}])";
constexpr char SUnknownSensorType[] =
    "unknown sensor type \"{}\" (expected Range, Lidar, Bumper, Imu, Encoders or Camera)";
constexpr char SFieldOfOtherTypes[] = "unknown field \"{}\" (for {}, not {})";
constexpr char SNoiseOfBumper[] = "unknown field \"Noise\" (a Bumper reads 0 or 1, without noise)";
constexpr char STooManySensors[] = "more than {} sensors (found {})";
constexpr char SNotAList[] = "expected a list of sensors, found {}";
constexpr char SNotPositive[] = "must be > 0";
constexpr char SNegative[] = "must be 0 or more (found {})";
constexpr char SZeroDirection[] = "a direction cannot be of zero length";
constexpr char SMaxNotAboveMin[] = "must be above MinRange (found {} <= {})";
// The 100 is only text: the test compares with the maxRange a description starts with, so a
// changed default needs this message changed too. The same holds for the 1000 of Far below.
constexpr char SMinNotBelowDefaultMax[] = "must be below MaxRange, 100 when left out (found {})";
constexpr char SNotABeamCount[] = "must be a whole number from 1 to {} (found {})";
constexpr char SNotAPixelCount[] = "must be a whole number from 1 to {} (found {})";
constexpr char SFarNotAboveNear[] = "must be above Near (found {} <= {})";
constexpr char SNearNotBelowDefaultFar[] = "must be below Far, 1000 when left out (found {})";
constexpr char SFieldOfViewOfCamera[] = "must be below 180 degrees for a Camera (found {})";
// The check itself uses kSensorStep; this text repeats its value and has to follow it.
constexpr char SBelowOneStep[] = "at least one physics step, 0.01 s";
constexpr char SOffTheRobot[] =
    "lies {} from the robot's box, farther than its largest extent {} (the box spans [{}, {}, {}] to [{}, {}, {}] "
    "in the robot's frame)";

// The fields each type reads beside Name, Type, Position and Period.
struct TSensorFields {
  TSensorType type;
  std::vector<std::string_view> fields;
};
// A type without an entry here cannot be read from a file, because ReadType searches this table. A
// field added here is merely allowed; ReadSensorValues must also read it, or it is accepted
// without effect.
const TSensorFields kSensorFields[] = {
    {TSensorType::kRange, {"Noise", "Direction", "MinRange", "MaxRange", "SeesOwnRobot"}},
    {TSensorType::kLidar, {"Noise", "Direction", "MinRange", "MaxRange", "SeesOwnRobot", "Beams", "FieldOfView"}},
    {TSensorType::kBumper, {"Size"}},
    {TSensorType::kImu, {"Noise"}},
    {TSensorType::kEncoders, {"Noise", "TicksPerRevolution"}},
    {TSensorType::kCamera, {"Noise", "Direction", "FieldOfView", "Width", "Height", "Near", "Far", "Depth"}},
};
constexpr std::string_view kCommonFields[] = {"Name", "Type", "Position", "Period"};

// The reference is to the table or to the static empty list, so it stays valid after the call.
const std::vector<std::string_view>& FieldsOf(TSensorType type) {
  for (const TSensorFields& entry : kSensorFields)
    if (entry.type == type) return entry.fields;
  static const std::vector<std::string_view> kNone;
  return kNone;
}

// A finite number kept as a double: the file's 0.02 stays 0.02.
double Real(const TSceneJson& value, const std::string& where) {
  TSettingValue(value, where).Number();  // its type and finiteness, with the shared messages
  return value.get<double>();
}

// CheckWithin on a double, compared as a double: a value just outside a bound may round onto it
// as a float, and the message must still say it is out.
void CheckBetween(double value, double least, double most, const std::string& where, std::string_view unit = "",
                  std::string_view why = "") {
  if (value >= least && value <= most) return;
  float held = static_cast<float>(value);
  // Moves the float at least one step outside the bound that was missed. 360.000001, for instance,
  // rounds to exactly 360 as a float, which CheckWithin would let pass against a limit of 360; the
  // next float above 360 is refused.
  if (value < least)
    held = std::min(held, std::nextafter(static_cast<float>(least), -std::numeric_limits<float>::infinity()));
  else
    held = std::max(held, std::nextafter(static_cast<float>(most), std::numeric_limits<float>::infinity()));
  // Always throws, because held now lies outside the bounds; the caller can rely on the value
  // being in range after a return.
  CheckWithin(held, least, most, where, unit, why);
}

double NonNegative(const TSceneJson& value, const std::string& where) {
  const double number = Real(value, where);
  if (number < 0) FailAt(where, FormatMessage(SNegative, FigureText(number)));
  return number;
}

double Positive(const TSceneJson& value, const std::string& where) {
  const double number = Real(value, where);
  if (!(number > 0)) FailAt(where, SNotPositive);
  return number;
}

bool IsSensorName(const std::string& name) {
  // Plain ASCII ranges, so the result does not depend on the locale. "front_2" is a name; "2front"
  // and "front-left" are not.
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  // The empty test has to precede name[0].
  if (name.empty() || name.size() > kLongestSensorName || !letter(name[0])) return false;
  return std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

TSensorType ReadType(const TSceneJson& value, const std::string& where) {
  const std::string name = TSettingValue(value, where).Name();
  // The names come from SensorTypeName, the same function the messages use. Case counts, so
  // "lidar" is refused.
  for (const TSensorFields& entry : kSensorFields)
    if (SensorTypeName(entry.type) == name) return entry.type;
  FailAt(where, FormatMessage(SUnknownSensorType, name));
}

// Refuses the fields another type reads, saying whose they are, then any other unknown field.
void CheckSensorFields(const TSceneJson& sensor, TSensorType type, const std::string& where) {
  const std::vector<std::string_view>& own = FieldsOf(type);
  std::vector<std::string> known(std::begin(kCommonFields), std::end(kCommonFields));
  known.insert(known.end(), own.begin(), own.end());
  for (const auto& [key, value] : sensor.items()) {
    if (std::find(known.begin(), known.end(), key) != known.end()) continue;
    // Without this case the next step would answer with the five types that do read Noise, which
    // explains less.
    if (type == TSensorType::kBumper && key == "Noise") FailAt(where, SNoiseOfBumper);
    std::vector<std::string_view> types;
    for (const TSensorFields& entry : kSensorFields)
      if (std::find(entry.fields.begin(), entry.fields.end(), key) != entry.fields.end())
        types.push_back(SensorTypeName(entry.type));
    // Joins the owners as prose: Width gives "Camera", MinRange gives "Range and Lidar", Direction
    // gives "Range, Lidar and Camera".
    std::string owners;
    for (size_t t = 0; t < types.size(); ++t)
      owners += std::string(t == 0 ? "" : t + 1 == types.size() ? " and " : ", ") + std::string(types[t]);
    if (!owners.empty()) FailAt(where, FormatMessage(SFieldOfOtherTypes, key, owners, SensorTypeName(type)));
  }
  // A key that no type reads passes through the loop and is refused here. So a field of another
  // type is reported first, even when a wholly unknown one comes before it.
  CheckFields(sensor, known, where);
}

void ReadNoise(const TSceneJson& noise, const std::string& where, TSensorNoise& into) {
  // Each of the three is optional, and one left out keeps the value already in the description.
  CheckFields(noise, {"StdDev", "BiasStdDev", "Resolution"}, where);
  if (noise.contains("StdDev")) into.stdDev = NonNegative(noise["StdDev"], where + ".StdDev");
  if (noise.contains("BiasStdDev")) into.biasStdDev = NonNegative(noise["BiasStdDev"], where + ".BiasStdDev");
  if (noise.contains("Resolution")) into.resolution = NonNegative(noise["Resolution"], where + ".Resolution");
}

void ReadRanges(const TSceneJson& sensor, const std::string& where, TSensorDescription& into) {
  if (sensor.contains("MinRange")) {
    const std::string at = where + ".MinRange";
    into.minRange = NonNegative(sensor["MinRange"], at);
    CheckBetween(into.minRange, 0, kMostSensorRange, at);
  }
  if (sensor.contains("MaxRange")) {
    const std::string at = where + ".MaxRange";
    into.maxRange = Real(sensor["MaxRange"], at);
    // MinRange has been read by now, so this compares with the file's value or the default. Equal
    // ranges are refused.
    if (!(into.maxRange > into.minRange))
      FailAt(at, FormatMessage(SMaxNotAboveMin, FigureText(into.maxRange), FigureText(into.minRange)));
    CheckBetween(into.maxRange, 0, kMostSensorRange, at);
  } else if (!(into.maxRange > into.minRange)) {
    // MaxRange was left out, so the complaint goes to MinRange, the field that the file can have
    // set too high for the default.
    FailAt(where + ".MinRange", FormatMessage(SMinNotBelowDefaultMax, FigureText(into.minRange)));
  }
}

// A picture's width or height in pixels.
int PixelCount(const TSceneJson& value, const std::string& where) {
  const double count = Real(value, where);
  // 640.0 is accepted as 640 and 640.5 is refused. The limits are checked before the cast to int,
  // which must not be given a number too large for it.
  if (count != std::floor(count) || count < 1 || count > kMostCameraPixels)
    FailAt(where, FormatMessage(SNotAPixelCount, kMostCameraPixels, FigureText(count)));
  return static_cast<int>(count);
}

void ReadCamera(const TSceneJson& sensor, const std::string& where, TSensorDescription& into) {
  if (sensor.contains("Width")) into.width = PixelCount(sensor["Width"], where + ".Width");
  if (sensor.contains("Height")) into.height = PixelCount(sensor["Height"], where + ".Height");
  if (sensor.contains("Near")) {
    const std::string at = where + ".Near";
    into.nearDistance = Positive(sensor["Near"], at);
    // Zero and below were refused just above, which is what CheckWithin's short "must be at most"
    // wording for a lower bound of 0 expects.
    CheckBetween(into.nearDistance, 0, kMostSensorRange, at);
  }
  if (sensor.contains("Far")) {
    const std::string at = where + ".Far";
    into.farDistance = Real(sensor["Far"], at);
    // Near must be read first, since this compares with its final value. Far equal to Near is
    // refused, as it would leave no depth between the planes.
    if (!(into.farDistance > into.nearDistance))
      FailAt(at, FormatMessage(SFarNotAboveNear, FigureText(into.farDistance), FigureText(into.nearDistance)));
    CheckBetween(into.farDistance, 0, kMostSensorRange, at);
  } else if (!(into.farDistance > into.nearDistance)) {
    FailAt(where + ".Near", FormatMessage(SNearNotBelowDefaultFar, FigureText(into.nearDistance)));
  }
  if (sensor.contains("Depth")) into.depth = TSettingValue(sensor["Depth"], where + ".Depth").Flag();
}

// where names the sensor ("SOURCE: Robot.Sensors[2] (front)").
void ReadSensorValues(const TSceneJson& sensor, const std::string& where, TSensorDescription& into) {
  // Indexing a const JSON object requires the key to be present, so each use follows a contains
  // test for the same key.
  const auto value = [&](const char* key) { return TSettingValue(sensor[key], where + "." + key); };
  const bool beams = into.type == TSensorType::kRange || into.type == TSensorType::kLidar;
  const bool camera = into.type == TSensorType::kCamera;

  if (sensor.contains("Position")) {
    into.position = value("Position").Vector();
    for (int i = 0; i < 3; ++i)
      CheckBetween(into.position[i], -kMostSensorRange, kMostSensorRange,
                   where + ".Position[" + std::to_string(i) + "]");
  }
  if ((beams || camera) && sensor.contains("Direction")) {
    // Normalised in double: a tiny direction's length would vanish in float.
    const glm::dvec3 direction(value("Direction").Vector());
    // For (0, 0, 1e-30) the square is 1e-60, which a float would hold as 0; as a double it gives
    // the right length and the direction becomes (0, 0, 1).
    const double length = glm::length(direction);
    if (!(length > 0)) FailAt(where + ".Direction", SZeroDirection);
    into.direction = glm::vec3(direction / length);
  }
  // A lidar or camera samples every 0.1 s unless told otherwise, the other types at every step.
  // The default is set first so that a given Period replaces it.
  into.period = into.type == TSensorType::kLidar || camera ? 0.1 : kSensorStep;
  if (sensor.contains("Period")) into.period = ReadSamplePeriod(sensor["Period"], where + ".Period");
  // No type test is needed: CheckSensorFields has already refused Noise where it does not belong.
  // Beams, FieldOfView and TicksPerRevolution below rely on the same check.
  if (sensor.contains("Noise")) ReadNoise(sensor["Noise"], where + ".Noise", into.noise);
  if (beams) ReadRanges(sensor, where, into);
  if (beams && sensor.contains("SeesOwnRobot")) into.seesOwnRobot = value("SeesOwnRobot").Flag();

  if (sensor.contains("Beams")) {
    const std::string at = where + ".Beams";
    const double count = Real(sensor["Beams"], at);
    if (count != std::floor(count) || count < 1 || count > kMostLidarBeams)
      FailAt(at, FormatMessage(SNotABeamCount, kMostLidarBeams, FigureText(count)));
    into.beams = static_cast<int>(count);
  }
  // A camera has its own default, which must be set before the file's FieldOfView is read or it
  // would overwrite it.
  if (camera) into.fieldOfView = 60;
  if (sensor.contains("FieldOfView")) {
    const std::string at = where + ".FieldOfView";
    into.fieldOfView = Positive(sensor["FieldOfView"], at);
    // A perspective picture spans less than a half turn: at 180 degrees its plane would be infinitely wide.
    if (camera && !(into.fieldOfView < 180))
      FailAt(at, FormatMessage(SFieldOfViewOfCamera, FigureText(into.fieldOfView)));
    // A full turn of 360 is the most for a lidar; a camera has already been held below 180.
    CheckBetween(into.fieldOfView, 0, 360, at, " degrees");
  }
  if (camera) ReadCamera(sensor, where, into);
  if (into.type == TSensorType::kBumper) {
    // The one type-specific field that must be given; the others fall back on a default.
    if (!sensor.contains("Size")) FailAt(where, "no \"Size\" (the bumper's box)");
    into.size = value("Size").Vector();
    for (int i = 0; i < 3; ++i) {
      const std::string at = where + ".Size[" + std::to_string(i) + "]";
      // A box without thickness in one direction is refused too. The place carries the index, so
      // the message tells which edge is meant.
      if (!(into.size[i] > 0)) FailAt(at, SNotPositive);
      CheckBetween(into.size[i], 0, kMostSensorRange, at);
    }
  }
  if (sensor.contains("TicksPerRevolution")) {
    const std::string at = where + ".TicksPerRevolution";
    into.ticksPerRevolution = Positive(sensor["TicksPerRevolution"], at);
    CheckBetween(into.ticksPerRevolution, 0, kMostTicksPerRevolution, at);
  }
}

}  // namespace

double ReadSamplePeriod(const TSceneJson& value, const std::string& where) {
  const double period = Positive(value, where);
  // The reason is added only for a period that is too short: 0.005 is told about the physics step,
  // while one above the maximum gets the bounds alone. Zero and negative periods were refused
  // before this.
  CheckBetween(period, kSensorStep, kMostSensorPeriod, where, " s", period < kSensorStep ? SBelowOneStep : "");
  return period;
}

std::vector<TSensorDescription> ReadSensors(const TSceneJson& list, const std::string& where) {
  if (!list.is_array()) FailAt(where, FormatMessage(SNotAList, JsonKind(list)));
  if (list.size() > kMostSensors) FailAt(where, FormatMessage(STooManySensors, kMostSensors, list.size()));
  std::vector<TSensorDescription> sensors;
  std::map<std::string, size_t> firstNamed;
  for (size_t i = 0; i < list.size(); ++i) {
    const TSceneJson& sensor = list[i];
    const std::string place = where + "[" + std::to_string(i) + "]";
    // With a value that is not an object CheckFields throws, so the lines below can look up keys.
    // The empty list of known fields plays no part in that.
    if (!sensor.is_object()) CheckFields(sensor, {}, place);  // its message for a value that is not an object
    if (!sensor.contains("Name")) FailAt(place, "no \"Name\"");
    TSensorDescription description;
    description.name = TSettingValue(sensor["Name"], place + ".Name").Name();
    // Checked before the name goes into any place, so later messages carry only well-formed names.
    if (!IsSensorName(description.name))
      FailAt(place + ".Name", FormatMessage(SNotASensorName, description.name, kLongestSensorName));
    // From here on messages give both index and name, as in "Robot.Sensors[2] (front)".
    const std::string named = place + " (" + description.name + ")";
    // emplace leaves an existing entry as it is, so first->second is the index of the earlier
    // sensor. If sensors 0 and 3 are both "front", the message is placed at [3] and points to
    // Sensors[0].
    if (const auto [first, isNew] = firstNamed.emplace(description.name, i); !isNew)
      FailAt(named + ".Name", FormatMessage(SSecondSensor, description.name, first->second));
    if (!sensor.contains("Type")) FailAt(named, "no \"Type\"");
    description.type = ReadType(sensor["Type"], named + ".Type");
    // Must stay ahead of ReadSensorValues, which reads several fields without asking whether the
    // type has them.
    CheckSensorFields(sensor, description.type, named);
    ReadSensorValues(sensor, named, description);
    sensors.push_back(std::move(description));
  }
  return sensors;
}

void CheckSensorPlacement(const TRobotDescription& robot, const float boxMin[3], const float boxMax[3]) {
  const glm::vec3 low(boxMin[0], boxMin[1], boxMin[2]), high(boxMax[0], boxMax[1], boxMax[2]);
  const glm::vec3 extent = high - low;
  // A sensor may stand off the box by up to the box's longest edge. For a box from (-1, -0.5, 0)
  // to (1, 0.5, 0.5) that is 2: a sensor at (2.5, 0, 0) is 1.5 away and passes, one at (4, 0, 0)
  // is 3 away and is refused.
  const double largest = std::max({extent.x, extent.y, extent.z});
  // A robot without a source name is called just "Robot", with no empty source in front.
  const std::string robotPlace = robot.sourceName.empty() ? "Robot" : robot.sourceName + ": Robot";
  for (size_t i = 0; i < robot.sensors.size(); ++i) {
    const TSensorDescription& sensor = robot.sensors[i];
    // Zero inside the box, else the distance to its nearest point.
    const glm::vec3 outside = glm::max(glm::max(low - sensor.position, sensor.position - high), glm::vec3(0.0f));
    // Combines the three axes into the straight-line distance, so a sensor off a corner is
    // measured to that corner.
    const double distance = glm::length(glm::dvec3(outside));
    if (distance <= largest) continue;
    // Uses the same form of place as ReadSensors, and stops at the first sensor that is too far
    // away.
    FailAt(robotPlace + ".Sensors[" + std::to_string(i) + "] (" + sensor.name + ").Position",
           FormatMessage(SOffTheRobot, FigureText(distance), FigureText(largest), FigureText(low.x), FigureText(low.y),
                         FigureText(low.z), FigureText(high.x), FigureText(high.y), FigureText(high.z)));
  }
}
