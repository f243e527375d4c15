/*
 * Reads a whole string as a count of seconds, giving nullopt for what does not qualify.
 */
#include "world/Seconds.h"

#include <cmath>
#include <exception>

std::optional<double> ParseSeconds(const std::string& text) {
  size_t used = 0;
  double seconds = 0;
  try {
    seconds = std::stod(text, &used);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // std::stod stops at the "s" of "5s" and accepts "inf" and "nan".
  if (used != text.size() || !std::isfinite(seconds) || seconds < 0) return std::nullopt;
  return seconds;
}
