#pragma once
// Times written as text, as drive scripts and command-line options give them.
#include <optional>
#include <string>

// The seconds that text spells in decimal, without a sign ("2", "0.25", ".5", "1e-3"): the whole
// text and nothing else. A time below the smallest double reads as 0. Empty for anything else:
// negative, hexadecimal, "inf", "nan", or above the largest double.
std::optional<double> ParseSeconds(const std::string& text);
