#pragma once
// The figures of vorlix-sim's one-line JSON reports (`mesh`, `robot`), written alike.
#include <string>

#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

// Fields in the order they are set.
using TReportJson = nlohmann::ordered_json;

// A measure as the reports give it: six significant digits, a whole number without a point, and
// null for what JSON cannot hold (an infinite box of no vertices).
TReportJson ReportNumber(double value);
TReportJson ReportVector(const glm::vec3& v);

// The report on one line with ", " and ": " between items. Bytes that are not UTF-8 (a mesh name in
// another encoding) become U+FFFD, so the line is always valid JSON.
std::string OneLineJson(const TReportJson& json);
