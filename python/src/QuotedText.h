#pragma once
// A user's text as our messages show it: in double quotes, with everything but printable ASCII
// escaped as Python writes it ("\u00e9", "\x00", "\n"), and a byte that is not UTF-8 as "\xNN".
// A message that carries it can neither be cut at a NUL nor fail to decode.
#include <string>
#include <string_view>

std::string QuotedText(std::string_view utf8);
