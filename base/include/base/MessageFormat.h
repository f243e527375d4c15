#pragma once
// Fills message patterns kept as named constants: each "{}" takes the next argument. This is the
// one way our messages are built, so that a message's wording stands in one place.
#include <concepts>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <tuple>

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

// A number as a message shows it: whole numbers in full, others with six significant digits.
inline std::string MessageText(std::integral auto value) { return std::to_string(value); }
inline std::string MessageText(std::floating_point auto value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", double(value));
  return text;
}
inline std::string_view MessageText(std::string_view text) { return text; }

template <class T>
concept CMessageArgument = requires(const T& arg) {
  MessageText(arg);
};

// FormatMessage(pattern, arguments...) with texts and numbers mixed.
template <CMessageArgument... TArgs>
requires(sizeof...(TArgs) > 0) std::string FormatMessage(std::string_view pattern, const TArgs&... args) {
  const auto texts = std::make_tuple(std::string(MessageText(args))...);
  return std::apply(
      [&](const auto&... text) {
        return FormatMessage(pattern, std::initializer_list<std::string_view>{std::string_view(text)...});
      },
      texts);
}

// A chunk identifier as it is written in the 3DS documentation, e.g. "0x4D4D".
inline std::string HexId(std::uint16_t id) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "0x";
  for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(id >> shift) & 0xF];
  return text;
}
