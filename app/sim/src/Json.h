/*
 * Builds JSON fragments as plain strings for callers to join; control characters are escaped, so a
 * string value never breaks the line.
 */
#pragma once
// Just enough JSON writing for the tool's one-line reports.
#include <cstdio>
#include <string>

#include <glm/vec3.hpp>

inline std::string JsonString(const std::string& text) {
  std::string out = "\"";
  // Unsigned, because bytes of UTF-8 text could otherwise be negative and fall into the control
  // character branch.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

inline std::string JsonNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

inline std::string JsonVector(const glm::vec3& v) {
  return "[" + JsonNumber(v.x) + ", " + JsonNumber(v.y) + ", " + JsonNumber(v.z) + "]";
}
