#pragma once
// Fills message patterns kept as named constants: each "{}" takes the next argument.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

inline std::string FormatMessage(std::string_view pattern, std::span<const std::string_view> args) {
  std::string result;
  auto next = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern.compare(i, 2, "{}") == 0 && next != args.end()) {
      result += *next++;
      ++i;
    } else {
      result += pattern[i];
    }
  }
  return result;
}

inline std::string FormatMessage(std::string_view pattern, std::initializer_list<std::string_view> args) {
  return FormatMessage(pattern, std::span<const std::string_view>(args.begin(), args.size()));
}

// A chunk identifier as it is written in the 3DS documentation, e.g. "0x4D4D".
inline std::string HexId(std::uint16_t id) {
  constexpr char digits[] = "0123456789ABCDEF";
  std::string text = "0x";
  for (int shift = 12; shift >= 0; shift -= 4) text += digits[(id >> shift) & 0xF];
  return text;
}
