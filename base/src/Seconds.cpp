#include "base/Seconds.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <system_error>

namespace {

// Whether a decimal number that does not fit a double is too large rather than too small: the
// decimal exponent of its first significant digit tells (a mantissa of zeros always fits).
bool AboveTheLargestDouble(std::string_view text) {
  const std::size_t e = std::min(text.find_first_of("eE"), text.size());
  long exponent = 0;
  if (e < text.size())
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
  const std::string_view mantissa = text.substr(0, e);
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t first = mantissa.find_first_of("123456789");
  return exponent + (first < point ? long(point - first) : -long(first - point - 1)) > 0;
}

}  // namespace

std::optional<double> ParseSeconds(const std::string& text) {
  // Decimal only and without a sign: from_chars alone would take "-1", "inf", "nan" and read
  // "0x10" as 0 followed by "x10".
  if (text.empty() || text[0] == '-' || text.find_first_not_of("0123456789.eE+-") != std::string::npos)
    return std::nullopt;
  const char* end = text.data() + text.size();
  double seconds = 0;
  const auto [stop, error] = std::from_chars(text.data(), end, seconds);
  if (stop != end) return std::nullopt;
  if (error == std::errc()) return seconds;  // subnormal times included
  if (error != std::errc::result_out_of_range || AboveTheLargestDouble(text)) return std::nullopt;
  return 0.0;  // below the smallest subnormal double: no time at all
}
