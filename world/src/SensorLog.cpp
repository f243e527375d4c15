/*
 * Writes sensor readings as CSV rows to a stream owned by the caller. The constructor settles the
 * sensor names, writes the header and the readings already taken, then registers Write as the
 * world's sensor listener, so later rows follow as the world samples. The destructor clears that
 * listener, so the world and the stream must outlive the log. Writing a row reports no failure;
 * the caller learns of one through Check.
 */
#include "world/SensorLog.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numeric>

#include "base/Errors.h"
#include "base/MessageFormat.h"
#include "world/TestWorld.h"

namespace {

constexpr char SCannotWriteLog[] = "cannot write the sensor log ({})";

void AppendNumber(std::string& out, double value) {
  if (std::isinf(value)) {
    out += value > 0 ? "inf" : "-inf";
    return;
  }
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value);
  out.append(text, written.ptr);
}

}  // namespace

TSensorLog::TSensorLog(TTestWorld& world, std::ostream& out) : FWorld(world), FOut(out) {
  const auto& robots = FWorld.Robots();
  FNames.resize(robots.size());
  for (size_t robot = 0; robot < robots.size(); ++robot) {
    if (!robots[robot].sensors) continue;
    // A robot without sensors keeps an empty list, so FNames is still indexed by the world's robot
    // number.
    for (const TSensorDescription& sensor : robots[robot].sensors->Descriptions())
      FNames[robot].push_back(robot == 0 ? sensor.name : robots[robot].name + "/" + sensor.name);
  }
  FOut << kHeader << '\n';
  for (size_t robot = 0; robot < robots.size(); ++robot) {
    if (!robots[robot].sensors) continue;
    // Readings taken before the listener is set would otherwise be missing; a negative index is
    // skipped.
    for (size_t sensor = 0; sensor < FNames[robot].size(); ++sensor)
      if (robots[robot].sensors->Reading(sensor).index >= 0)
        Write(robot, sensor, robots[robot].sensors->Reading(sensor));
  }
  FWorld.SetSensorListener(
      [this](size_t robot, size_t sensor, const TSensorReading& reading) { Write(robot, sensor, reading); });
}

TSensorLog::~TSensorLog() { FWorld.SetSensorListener(nullptr); }

void TSensorLog::Write(size_t robot, size_t sensor, const TSensorReading& reading) {
  // A picture is too large for rows of values: its mean tells a run that sees differently apart.
  double mean = 0;
  const bool picture = !reading.image.empty();
  // The sum needs 64 bits: 4096 x 4096 pixels of three bytes can add up to about 1.3e10.
  if (picture)
    mean = double(std::accumulate(reading.image.begin(), reading.image.end(), std::uint64_t(0))) /
           double(reading.image.size());
  const size_t count = picture ? 1 : reading.values.size();
  for (size_t i = 0; i < count; ++i) {
    FRow.clear();
    AppendNumber(FRow, reading.time);
    FRow += ',';
    FRow += FNames[robot][sensor];
    FRow += ',';
    FRow += std::to_string(i);
    FRow += ',';
    AppendNumber(FRow, picture ? mean : reading.values[i]);
    FRow += '\n';
    FOut.write(FRow.data(), std::streamsize(FRow.size()));
  }
}

// A stream's failure state persists, so one call after many rows still finds an earlier failed
// write.
void TSensorLog::Check() const {
  if (!FOut) throw vorlix::Exception(FormatMessage(SCannotWriteLog, std::strerror(errno)));
}
