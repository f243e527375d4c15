#include <algorithm>
#include <cctype>

#include "ImportedChecks.h"

namespace {

constexpr char SStlTooShort[] = "{}: a binary STL file needs 84 bytes of header, the file has {}";
constexpr char SStlClaimsMore[] = "{}: the file claims {} triangles ({} bytes), but holds only {} bytes";

}  // namespace

void CheckStlClaims(std::span<const std::uint8_t> data, const std::string& name) {
  using imported::Fail;
  std::size_t start = 0;
  while (start < data.size() && std::isspace(data[start])) ++start;
  const std::string_view head(reinterpret_cast<const char*>(data.data()) + start,
                              std::min<std::size_t>(5, data.size() - start));
  if (data.size() >= 84) {
    // The importer takes a file for binary when 84 + 50 x count equals its size in 32-bit
    // arithmetic, which wraps for a count above 2^32 / 50; such a count is refused here by its true
    // size, without relying on the importer's own later check.
    const std::uint32_t count = imported::LittleU32(data, 80);
    const double claimed = 84.0 + 50.0 * count;
    const bool readAsBinary = std::uint32_t(count * 50u + 84u) == std::uint32_t(data.size());
    if (readAsBinary && claimed == double(data.size())) return;
    if (readAsBinary || (head != "solid" && claimed > double(data.size())))
      Fail(SStlClaimsMore, {name, std::to_string(count), imported::Text(claimed), std::to_string(data.size())});
    return;  // ASCII ("solid ..."), or a binary size the importer refuses itself
  }
  if (head != "solid") Fail(SStlTooShort, {name, std::to_string(data.size())});
}
