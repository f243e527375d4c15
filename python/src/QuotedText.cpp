/*
 * Walks the text once from front to back, copying or escaping ASCII byte by byte. Anything from
 * 0x80 up goes to Decode, which yields a whole code point to escape or leaves that one byte to be
 * escaped alone.
 */
#include "QuotedText.h"

#include <cstdint>
#include <cstdio>

namespace {

std::string Escape(const char* pattern, std::uint32_t value) {
  // The longest escape, "\U" with eight digits, takes 10 characters and the NUL.
  char text[16];
  std::snprintf(text, sizeof text, pattern, unsigned(value));
  return text;
}

// The length of the UTF-8 sequence that starts at text[i] and its code point; 0 for a byte that
// starts none (a stray continuation byte, a sequence cut short, an overlong or surrogate form).
size_t Decode(std::string_view text, size_t i, std::uint32_t& code) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF)
    length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4)
    length = 4;
  // Checked before any continuation byte is read, so a sequence cut short never reads past the
  // end.
  if (length == 0 || i + length > text.size()) return 0;
  // Keeps the lead's payload bits: for C3 A9 the mask is 0x1F, giving 3, and the loop makes it
  // 0xE9.
  code = lead & (0xFF >> (length + 1));
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  // Two-byte forms need no test, since leads C0 and C1 are already refused.
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string QuotedText(std::string_view utf8) {
  std::string quoted = "\"";
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += char(c);
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\t') {
      quoted += "\\t";
    } else if (c == '\r') {
      quoted += "\\r";
    } else if (c >= 0x20 && c < 0x7F) {
      quoted += char(c);
    } else if (c < 0x80) {
      quoted += Escape("\\x%02x", c);
    } else {
      std::uint32_t code = 0;
      const size_t length = Decode(utf8, i, code);
      if (length == 0) {
        // Only this byte is consumed; the next one is tried afresh as a possible lead.
        quoted += Escape("\\x%02x", c);
      } else {
        quoted += Escape(code < 0x10000 ? "\\u%04x" : "\\U%08x", code);
        i += length;
        continue;
      }
    }
    ++i;
  }
  return quoted + "\"";
}
