#include "ReportJson.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

TReportJson ReportNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  const double rounded = std::strtod(text, nullptr);
  if (!std::isfinite(rounded)) return nullptr;
  if (rounded == std::trunc(rounded) && std::fabs(rounded) < 1e15) return static_cast<std::int64_t>(rounded);
  return rounded;
}

TReportJson ReportVector(const glm::vec3& v) {
  return TReportJson::array({ReportNumber(v.x), ReportNumber(v.y), ReportNumber(v.z)});
}

// The pretty printer without indent puts each item on a line of its own; a line break it writes
// stands only after a comma or next to a bracket, never in a string (where it is "\n").
std::string OneLineJson(const TReportJson& json) {
  const std::string pretty = json.dump(0, ' ', false, TReportJson::error_handler_t::replace);
  std::string line;
  line.reserve(pretty.size());
  for (char c : pretty) {
    if (c != '\n')
      line += c;
    else if (!line.empty() && line.back() == ',')
      line += ' ';
  }
  return line;
}
