#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "ImportedChecks.h"

namespace {

using imported::Fail;
using imported::Text;

constexpr char SPlyClaimsMore[] =
    "{}: the header claims {} elements \"{}\" (at least {} bytes), but {} bytes follow it";
constexpr char SPlyBadHeader[] = "{}: not a PLY header the reader takes: {}";
constexpr char SPlyHeaderEnds[] = "it must begin with \"ply\" and close with \"end_header\"";
constexpr char SPlyHeaderLine[] = "line {} is \"{}\"";
constexpr char SPlyHeaderControl[] = "line {} holds the control character {}";
constexpr char SPlyCountInName[] =
    "line {}: element \"{}\": the importer reads the count of an element of a name it does not know from "
    "the name itself";
constexpr char SPlyListClaimsMore[] =
    "{}: instance {} of element \"{}\" claims a list of {} values in \"{}\", but {} follow it";
constexpr char SPlyBinaryRest[] = "{} bytes";
constexpr char SPlyAsciiRest[] = "only {} values on its line";
constexpr char SPlyBadValue[] = "{}: line {}: \"{}\" is not a value of type {} (property \"{}\" of element \"{}\")";
constexpr char SPlyTooFewValues[] = "{}: line {}: too few values for element \"{}\" (property \"{}\" has none)";
constexpr char SPlyEndsEarly[] = "{}: the data ends before element \"{}\" {} (the header claims {})";
constexpr char SPlyBodyControl[] = "{}: line {} holds the control character {}";

// A PLY scalar type: its size in a binary file, and how its text is written.
enum class TPlyKind { pkUnsigned, pkSigned, pkReal };
struct TPlyType {
  std::string_view name;
  std::size_t size;
  TPlyKind kind;
};
constexpr TPlyType kPlyTypes[] = {
    {"char", 1, TPlyKind::pkSigned},    {"uchar", 1, TPlyKind::pkUnsigned},  {"int8", 1, TPlyKind::pkSigned},
    {"uint8", 1, TPlyKind::pkUnsigned}, {"short", 2, TPlyKind::pkSigned},    {"ushort", 2, TPlyKind::pkUnsigned},
    {"int16", 2, TPlyKind::pkSigned},   {"uint16", 2, TPlyKind::pkUnsigned}, {"int", 4, TPlyKind::pkSigned},
    {"uint", 4, TPlyKind::pkUnsigned},  {"int32", 4, TPlyKind::pkSigned},    {"uint32", 4, TPlyKind::pkUnsigned},
    {"float", 4, TPlyKind::pkReal},     {"float32", 4, TPlyKind::pkReal},    {"double", 8, TPlyKind::pkReal},
    {"float64", 8, TPlyKind::pkReal}};

const TPlyType* PlyType(const std::string& name) {
  for (const TPlyType& type : kPlyTypes)
    if (type.name == name) return &type;
  return nullptr;
}

struct TPlyProperty {
  std::string name;
  const TPlyType* count = nullptr;  // null: not a list
  const TPlyType* value = nullptr;
};

struct TPlyElement {
  std::string name;
  double count = 0;
  double leastSize = 0;
  std::vector<TPlyProperty> properties;
};

enum class TPlyFormat { pfAscii, pfLittleEndian, pfBigEndian };

struct TPlyHeader {
  TPlyFormat format = TPlyFormat::pfAscii;
  std::vector<TPlyElement> elements;
  std::size_t bodyStart = 0;  // where the importer starts the data: just past the line break after end_header
  std::size_t lines = 0;      // the header's
};

std::string ControlName(unsigned char c) {
  return "0x" + std::string(1, "0123456789ABCDEF"[c >> 4]) + "0123456789ABCDEF"[c & 15];
}

// The importer splits lines at \r, \n, \f and \0 alike, and a line break other than \n or \r\n
// shifts its lines against these: such text is refused.
std::optional<std::size_t> StrayLineBreak(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\0' || c == '\f' || (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) return i;
  }
  return std::nullopt;
}

std::size_t LineAt(std::string_view text, std::size_t at) {
  return std::size_t(std::count(text.begin(), text.begin() + std::ptrdiff_t(at), '\n')) + 1;
}

// Every header line must be one that PLY has, each word where it belongs: the importer loops
// without end on a header line it cannot take ("property li2" before ASCII data hung it for good).
// The elements' counts, at their least sizes, must fit in the bytes after the header.
TPlyHeader ReadHeader(std::string_view text, const std::string& name) {
  // The header closes with a line of its own: "end_header" inside another line (a property's
  // name run into it) made the importer loop for good too.
  std::size_t end = text.find("\nend_header");
  while (end != std::string_view::npos && end + 11 < text.size() && text[end + 11] != '\n' && text[end + 11] != '\r')
    end = text.find("\nend_header", end + 1);
  if (end != std::string_view::npos) ++end;
  if (text.rfind("ply", 0) != 0 || end == std::string_view::npos || end + 10 >= text.size())
    Fail(SPlyBadHeader, {name, SPlyHeaderEnds});
  TPlyHeader header;
  header.bodyStart = end + 11;  // the line break after end_header is one byte, \n or \r
  const std::string_view headerText = text.substr(0, header.bodyStart + (text[end + 10] == '\r' ? 1 : 0));
  if (const auto stray = StrayLineBreak(headerText))
    Fail(SPlyBadHeader, {name, FormatMessage(SPlyHeaderControl, LineAt(text, *stray),
                                             ControlName(static_cast<unsigned char>(text[*stray])))});

  std::istringstream lines{std::string(text.substr(0, end))};
  bool binary = false;
  for (std::string line; std::getline(lines, line);) {
    ++header.lines;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> word;
    for (std::string w; words >> w;) word.push_back(w);
    const auto bad = [&] { Fail(SPlyBadHeader, {name, FormatMessage(SPlyHeaderLine, header.lines, line)}); };
    if (word.empty()) bad();
    const std::string& keyword = word[0];
    if (keyword == "ply" || keyword == "comment" || keyword == "obj_info") {
      if (keyword == "ply" && word.size() != 1) bad();
    } else if (keyword == "format") {
      if (word.size() != 3 ||
          (word[1] != "ascii" && word[1] != "binary_little_endian" && word[1] != "binary_big_endian"))
        bad();
      binary = word[1] != "ascii";
      header.format = !binary                          ? TPlyFormat::pfAscii
                      : word[1] == "binary_big_endian" ? TPlyFormat::pfBigEndian
                                                       : TPlyFormat::pfLittleEndian;
    } else if (keyword == "element") {
      if (word.size() != 3 || word[2].find_first_not_of("0123456789") != std::string::npos || word[2].size() > 15)
        bad();
      // The importer reads the count after a name it knows; after any other, it reads it from the
      // name's own leading digits (and so takes none from a name without), and sizes the element so.
      static constexpr std::string_view kSemantics[] = {"vertex", "face",     "tristrips",
                                                        "edge",   "material", "TextureFile"};
      const bool known = std::find(std::begin(kSemantics), std::end(kSemantics), word[1]) != std::end(kSemantics);
      if (!known && std::isdigit(static_cast<unsigned char>(word[1][0])))
        Fail(SPlyBadHeader, {name, FormatMessage(SPlyCountInName, header.lines, word[1])});
      header.elements.push_back({word[1], known ? std::stod(word[2]) : 0.0, 0, {}});
    } else if (keyword == "property" && !header.elements.empty()) {
      const bool list = word.size() == 5 && word[1] == "list";
      TPlyProperty property;
      if (list) {
        property = {word[4], PlyType(word[2]), PlyType(word[3])};
        if (!property.count || !property.value) bad();
      } else {
        if (word.size() != 3 || !PlyType(word[1])) bad();
        property = {word[2], nullptr, PlyType(word[1])};
      }
      // A list holds at least its count; an ASCII value takes at least a digit and a separator.
      header.elements.back().leastSize += binary ? double((list ? property.count : property.value)->size) : 2.0;
      header.elements.back().properties.push_back(property);
    } else {
      bad();
    }
  }
  const double bodySize = double(text.size() - std::min(header.bodyStart, text.size()));
  double least = 0;
  for (const TPlyElement& element : header.elements) {
    least += element.count * std::max(element.leastSize, 1.0);
    if (!(least <= bodySize))
      Fail(SPlyClaimsMore, {name, Text(element.count), element.name, Text(least), Text(bodySize)});
  }
  return header;
}

// The importer's reading of the elements: "TextureFile" is a file name, not an element; it skips
// the lines of an element of a name it does not know (or of no properties) in ASCII, and reads all
// of them in binary.
bool HasInstances(const TPlyElement& element) { return element.name != "TextureFile"; }
bool ReadsAsciiLines(const TPlyElement& element) {
  static constexpr std::string_view kKnown[] = {"vertex", "face", "tristrips", "edge", "material"};
  return !element.properties.empty() &&
         std::find(std::begin(kKnown), std::end(kKnown), element.name) != std::end(kKnown);
}

// The length a list's count makes the importer allocate: its value as an unsigned 32-bit number,
// which a negative count becomes a huge one of.
double ListLength(double count) { return count < 0 || count > 4294967295.0 ? 4294967296.0 : std::trunc(count); }

bool IsValue(std::string_view word, TPlyKind kind, double& value) {
  if (word.empty()) return false;
  // The importer's number readers stop at the first character they do not take; a word they would
  // stop inside (a sign on an unsigned value, "1.5" for an int, "nan") would shift every value
  // after it against these.
  const std::size_t digits = word.find_first_not_of("0123456789", word[0] == '-' || word[0] == '+' ? 1 : 0);
  if (kind != TPlyKind::pkReal) {
    if (digits != std::string_view::npos || word == "-" || word == "+") return false;
    if (kind == TPlyKind::pkUnsigned && !std::isdigit(static_cast<unsigned char>(word[0]))) return false;
  } else if (word.find_first_not_of("0123456789+-.eE") != std::string_view::npos) {
    return false;
  }
  const std::string copy(word);
  char* stop = nullptr;
  value = std::strtod(copy.c_str(), &stop);
  return stop == copy.c_str() + copy.size();
}

// ASCII: the importer reads an element instance from each line, the values of its properties in
// order, a list's values from the same line; it sizes a list by its count before reading a value.
void CheckAsciiBody(std::string_view body, const TPlyHeader& header, const std::string& name) {
  if (const auto stray = StrayLineBreak(body))
    Fail(SPlyBodyControl, {name, std::to_string(header.lines + 1 + LineAt(body, *stray)),
                           ControlName(static_cast<unsigned char>(body[*stray]))});
  // Its line reader: a line break at a line's start is passed over up to the next \n (so one empty
  // line between two is passed over, a second is a line of its own), then the line runs to the next
  // break.
  std::size_t at = 0;
  std::size_t lineNumber = header.lines + 1;  // the line of end_header
  const auto nextLine = [&](std::string_view& line) {
    if (at >= body.size()) return false;
    if (body[at] == '\n' || body[at] == '\r') {
      while (at < body.size() && body[at] != '\n') ++at;
      ++at;
      ++lineNumber;
      if (at >= body.size()) return false;
    }
    const std::size_t start = at;
    while (at < body.size() && body[at] != '\n' && body[at] != '\r') ++at;
    line = body.substr(start, at - start);
    if (at < body.size() && body[at] == '\r') ++at;  // \r\n is one break (a lone \r is refused above)
    ++lineNumber;
    ++at;
    return true;
  };
  for (const TPlyElement& element : header.elements) {
    if (!HasInstances(element)) continue;
    const bool read = ReadsAsciiLines(element);
    for (double instance = 0; instance < element.count; ++instance) {
      std::string_view line;
      if (!nextLine(line)) {
        if (!read) break;
        Fail(SPlyEndsEarly, {name, element.name, Text(instance), Text(element.count)});
      }
      if (!read) continue;
      std::vector<std::string_view> words;
      for (std::size_t i = 0; i < line.size();) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
      }
      std::size_t next = 0;
      const auto take = [&](const TPlyProperty& property, const TPlyType& type) {
        if (next >= words.size())
          Fail(SPlyTooFewValues, {name, std::to_string(lineNumber), element.name, property.name});
        double value = 0;
        if (!IsValue(words[next], type.kind, value))
          Fail(SPlyBadValue, {name, std::to_string(lineNumber), words[next], type.name, property.name, element.name});
        ++next;
        return value;
      };
      for (const TPlyProperty& property : element.properties) {
        if (!property.count) {
          take(property, *property.value);
          continue;
        }
        const double count = take(property, *property.count);
        const double length = ListLength(count);
        const std::size_t rest = words.size() - next;
        if (length > double(rest))
          Fail(SPlyListClaimsMore,
               {name, Text(instance), element.name, Text(count), property.name, FormatMessage(SPlyAsciiRest, rest)});
        for (double i = 0; i < length; ++i) take(property, *property.value);
      }
    }
  }
}

double BinaryValue(std::span<const std::uint8_t> bytes, const TPlyType& type, bool bigEndian) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < type.size; ++i) {
    const std::uint64_t byte = bytes[bigEndian ? i : type.size - 1 - i];
    bits = bits << 8 | byte;
  }
  switch (type.kind) {
    case TPlyKind::pkUnsigned:
      return double(bits);
    case TPlyKind::pkSigned: {
      const std::uint64_t sign = std::uint64_t(1) << (8 * type.size - 1);
      return bits & sign ? double(bits) - 2.0 * double(sign) : double(bits);
    }
    case TPlyKind::pkReal:
      if (type.size == 4) {
        float value;
        const std::uint32_t narrow = std::uint32_t(bits);
        std::memcpy(&value, &narrow, 4);
        return value;
      } else {
        double value;
        std::memcpy(&value, &bits, 8);
        return value;
      }
  }
  return 0;
}

// Binary: every element's instances one after another, a list's count then its values.
void CheckBinaryBody(std::span<const std::uint8_t> body, const TPlyHeader& header, const std::string& name) {
  const bool bigEndian = header.format == TPlyFormat::pfBigEndian;
  std::size_t at = 0;
  for (const TPlyElement& element : header.elements) {
    if (!HasInstances(element)) continue;
    for (double instance = 0; instance < element.count; ++instance) {
      for (const TPlyProperty& property : element.properties) {
        if (!property.count) {
          if (body.size() - at < property.value->size) return;  // the importer refuses the short file itself
          at += property.value->size;
          continue;
        }
        if (body.size() - at < property.count->size) return;
        const double value = BinaryValue(body.subspan(at, property.count->size), *property.count, bigEndian);
        at += property.count->size;
        const double length = ListLength(std::isfinite(value) ? value : -1);
        const double rest = double(body.size() - at);
        if (length * double(property.value->size) > rest)
          Fail(SPlyListClaimsMore, {name, Text(instance), element.name, Text(value), property.name,
                                    FormatMessage(SPlyBinaryRest, Text(rest))});
        at += std::size_t(length) * property.value->size;
      }
    }
  }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> CheckPlyClaims(std::span<const std::uint8_t> data, const std::string& name) {
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  const TPlyHeader header = ReadHeader(text, name);
  if (header.format != TPlyFormat::pfAscii) {
    CheckBinaryBody(data.subspan(header.bodyStart), header, name);
    return std::nullopt;
  }
  // After "end_header\r" the importer passes over the "\n" as it reads the first line.
  const std::size_t bodyStart =
      header.bodyStart + (text.substr(header.bodyStart, 1) == "\n" && text[header.bodyStart - 1] == '\r');
  CheckAsciiBody(text.substr(bodyStart), header, name);
  // The importer's line reader, meeting the end of the file inside a line, leaves the end of the
  // line before it in place after the last value (so "0" after "123" is read as "023").
  if (text.back() == '\n') return std::nullopt;
  std::vector<std::uint8_t> closed(data.begin(), data.end());
  closed.push_back('\n');
  return closed;
}
