#pragma once
// Times written as text, as drive scripts and command-line options give them.
#include <optional>
#include <string>

// The seconds that text spells: a finite number of 0 or more, the whole text and nothing else.
// Empty when text is anything else.
std::optional<double> ParseSeconds(const std::string& text);
