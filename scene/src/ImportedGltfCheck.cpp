/*
 * Refuses a glTF file whose stated sizes reach past the bytes meant to hold them. CheckGltfClaims
 * finds the JSON text, unwrapping the binary container first when there is one, and parses it
 * under a nesting limit. CheckGltfJson then goes through buffers, buffer views and accessors in
 * that order, because each level is measured against the sizes recorded for the level before it.
 * Faults in the JSON travel as TMalformed or as the parser's own exceptions, and both become one
 * kind of message at the end of CheckGltfClaims.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include <nlohmann/json.hpp>

#include "ImportedChecks.h"
#include "MeshSideFiles.h"

namespace {

using imported::Fail;
using imported::Text;
using TJson = nlohmann::json;

constexpr char SGltfMalformed[] = "{}: malformed glTF: {}";
// Filled in order with the file, the claimant, its claimed bytes, the holder and the bytes held.
constexpr char SGltfClaimsMore[] = "{}: {} claims {} bytes, but {} holds only {}";
// The problems a malformed glTF is named by, after SGltfMalformed.
constexpr char SNotBinaryContainer[] = "not a binary glTF container";
constexpr char STopNotObject[] = "the top is not an object";
constexpr char SNotLists[] = "buffers, bufferViews and accessors must be lists";
constexpr char SNotCount[] = "{} is not a count";
constexpr char SNamesNoSuch[] = "{} names no such {}";
constexpr char SSparse[] = "{} is sparse, which is not read here";
constexpr char SUnknownComponentType[] = "{} has an unknown componentType";
constexpr char SUnknownType[] = "{} has an unknown type";
constexpr char SNestedTooDeep[] = "nested deeper than {}";
// What holds what, in SGltfClaimsMore.
constexpr char SBuffer[] = "buffer {}";
constexpr char SBufferView[] = "buffer view {}";
constexpr char SAccessor[] = "accessor {}";
constexpr char SBinaryChunk[] = "the binary chunk";
constexpr char SItsData[] = "its data";
constexpr char STheFile[] = "the file";
constexpr char STheContainer[] = "the container";
constexpr char SJsonChunk[] = "the JSON chunk";

// Nesting beyond what glTF uses is refused before the parser builds it.
constexpr int kDeepestNesting = 32;

// A problem of the JSON's content, worded after SGltfMalformed by the caller.
struct TMalformed {
  std::string problem;
};

// Thrown without the file's name, which Count and Index do not know; CheckGltfClaims catches it
// and adds the name.
[[noreturn]] void Malformed(std::string problem) { throw TMalformed{std::move(problem)}; }

// An absent key gives the fallback, while a negative number, a fraction or a string is refused.
// The result is a double so that later sums and products of large counts cannot wrap round to a
// small number and pass a check.
double Count(const TJson& object, const char* key, double fallback = 0) {
  if (!object.contains(key)) return fallback;
  const TJson& value = object.at(key);
  if (!value.is_number_unsigned()) Malformed(FormatMessage(SNotCount, key));
  return double(value.get<std::uint64_t>());
}

// A missing key becomes -1 and so fails the same range test as an index that is too large. With a
// size of 0 every index is refused, so the result can be used as a subscript without another test.
std::size_t Index(const TJson& object, const char* key, std::size_t size, const std::string& what) {
  const double index = Count(object, key, -1);
  if (!(index >= 0 && index < double(size))) Malformed(FormatMessage(SNamesNoSuch, what, key));
  return std::size_t(index);
}

// Works out the decoded size from the length of the text, without decoding it. Padding is dropped
// first, then four characters count as three bytes: "AAAA" gives 3, and "AAA=" leaves three
// characters, 2.25, rounded down to 2.
double Base64Size(std::string_view uri) {
  const std::size_t comma = uri.find(',');
  std::string_view payload = uri.substr(comma + 1);
  while (!payload.empty() && payload.back() == '=') payload.remove_suffix(1);
  return std::floor(double(payload.size()) * 3 / 4);
}

// Buffers, buffer views and accessors must lie inside what holds them. glbBinary is the size of a
// .glb file's binary chunk (below 0: none); fileSize the whole file's.
void CheckGltfJson(const TJson& gltf, double glbBinary, double fileSize, TMeshSideFiles& sideFiles,
                   const std::string& name) {
  if (!gltf.is_object()) Malformed(STopNotObject);
  // Stands in for an absent list, so the loops below simply do nothing for it. It has to live as
  // long as the three references, which may be bound to it.
  const TJson empty = TJson::array();
  const TJson& buffers = gltf.contains("buffers") ? gltf.at("buffers") : empty;
  const TJson& views = gltf.contains("bufferViews") ? gltf.at("bufferViews") : empty;
  const TJson& accessors = gltf.contains("accessors") ? gltf.at("accessors") : empty;
  if (!buffers.is_array() || !views.is_array() || !accessors.is_array()) Malformed(SNotLists);

  std::vector<double> bufferSizes;
  for (std::size_t i = 0; i < buffers.size(); ++i) {
    const std::string what = FormatMessage(SBuffer, i);
    const double claimed = Count(buffers[i], "byteLength");
    if (!buffers[i].contains("uri")) {
      // A buffer without a uri lies in the binary chunk. Where there is none, it may claim only 0
      // bytes.
      const double held = glbBinary < 0 ? 0 : glbBinary;
      if (claimed > held) Fail(SGltfClaimsMore, {name, what, Text(claimed), SBinaryChunk, Text(held)});
    } else {
      // A uri that is not a string makes the parser library throw here, which CheckGltfClaims
      // reports as malformed.
      const std::string uri = buffers[i].at("uri").get<std::string>();
      if (uri.rfind("data:", 0) == 0) {
        const double held = Base64Size(uri);
        if (claimed > held) Fail(SGltfClaimsMore, {name, what, Text(claimed), SItsData, Text(held)});
      } else {
        // Read here, once, through the same checks the importer's opening of it goes through.
        const double held = double(sideFiles.Bytes(uri).size());
        if (claimed > held) Fail(SGltfClaimsMore, {name, what, Text(claimed), uri, Text(held)});
      }
    }
    // The claimed size is kept, not the held one. It is already known to fit, so a view inside the
    // claim is inside the real bytes too.
    bufferSizes.push_back(claimed);
  }
  std::vector<double> viewSizes;
  for (std::size_t i = 0; i < views.size(); ++i) {
    const std::string what = FormatMessage(SBufferView, i);
    // Indexes bufferSizes, which is complete by now; the same holds for viewSizes in the accessor
    // loop.
    const std::size_t buffer = Index(views[i], "buffer", bufferSizes.size(), what);
    // The end is what has to fit: an offset of 90 and a length of 20 need a buffer of 110 bytes,
    // though each is small by itself.
    const double end = Count(views[i], "byteOffset") + Count(views[i], "byteLength");
    if (end > bufferSizes[buffer])
      Fail(SGltfClaimsMore, {name, what, Text(end), FormatMessage(SBuffer, buffer), Text(bufferSizes[buffer])});
    viewSizes.push_back(Count(views[i], "byteLength"));
  }
  static const std::pair<const char*, int> kComponents[] = {{"SCALAR", 1}, {"VEC2", 2}, {"VEC3", 3}, {"VEC4", 4},
                                                            {"MAT2", 4},   {"MAT3", 9}, {"MAT4", 16}};
  for (std::size_t i = 0; i < accessors.size(); ++i) {
    const TJson& accessor = accessors[i];
    const std::string what = FormatMessage(SAccessor, i);
    if (accessor.contains("sparse")) Malformed(FormatMessage(SSparse, what));
    const double componentType = Count(accessor, "componentType");
    // Size in bytes of one component; 0 marks a code that is not in the list and is refused next.
    const double componentSize = componentType == 5120 || componentType == 5121   ? 1
                                 : componentType == 5122 || componentType == 5123 ? 2
                                 : componentType == 5125 || componentType == 5126 ? 4
                                                                                  : 0;
    if (componentSize == 0) Malformed(FormatMessage(SUnknownComponentType, what));
    // A missing type throws from the library and is reported as malformed, whereas a string that
    // is not in the table leaves components at 0.
    const std::string type = accessor.at("type").get<std::string>();
    int components = 0;
    for (const auto& [typeName, n] : kComponents)
      if (type == typeName) components = n;
    if (components == 0) Malformed(FormatMessage(SUnknownType, what));
    const double count = Count(accessor, "count");
    const double element = componentSize * components;
    if (!accessor.contains("bufferView")) {
      // All zeros, which the importer makes: no more of them than the file has bytes.
      if (count * element > fileSize)
        Fail(SGltfClaimsMore, {name, what, Text(count * element), STheFile, Text(fileSize)});
      continue;
    }
    const std::size_t view = Index(accessor, "bufferView", viewSizes.size(), what);
    // An absent byteStride counts as 0, so the elements are taken as tightly packed. A stride
    // smaller than an element is raised to the element's size.
    const double stride = std::max(Count(views[view], "byteStride"), element);
    // The last element needs only its own size, not a whole stride: 10 elements of 12 bytes at
    // stride 16 end at 9 x 16 + 12 = 156, not 160. An empty accessor is set to 0 because count - 1
    // would be negative.
    const double end = count == 0 ? 0 : Count(accessor, "byteOffset") + (count - 1) * stride + element;
    if (end > viewSizes[view])
      Fail(SGltfClaimsMore, {name, what, Text(end), FormatMessage(SBufferView, view), Text(viewSizes[view])});
  }
}

}  // namespace

void CheckGltfClaims(std::span<const std::uint8_t> data, bool binary, TMeshSideFiles& sideFiles,
                     const std::string& name) {
  std::string_view json(reinterpret_cast<const char*>(data.data()), data.size());
  // Stays below 0 for a plain JSON file and for a container that ends after its JSON chunk.
  double glbBinary = -1;
  if (binary) {
    // The container: "glTF", version, total length; then a JSON chunk and an optional binary one.
    if (data.size() < 20 || std::memcmp(data.data(), "glTF", 4) != 0) Fail(SGltfMalformed, {name, SNotBinaryContainer});
    const std::string fileSize = std::to_string(data.size());
    // Only a total length above the file's size is refused; a smaller one passes.
    if (imported::LittleU32(data, 8) > data.size())
      Fail(SGltfClaimsMore, {name, STheContainer, std::to_string(imported::LittleU32(data, 8)), STheFile, fileSize});
    // Held as a double so that adding 20 to a length near 2^32 cannot wrap.
    const double jsonLength = imported::LittleU32(data, 12);
    if (20 + jsonLength > double(data.size()))
      Fail(SGltfClaimsMore, {name, SJsonChunk, Text(jsonLength), STheFile, fileSize});
    json = json.substr(20, std::size_t(jsonLength));
    // The second chunk's header follows the JSON directly: with 100 bytes of JSON it starts at 120
    // and its data at 128.
    const double binaryHeader = 20 + jsonLength;
    if (binaryHeader + 8 <= double(data.size())) {
      glbBinary = imported::LittleU32(data, std::size_t(binaryHeader));
      if (binaryHeader + 8 + glbBinary > double(data.size()))
        Fail(SGltfClaimsMore, {name, SBinaryChunk, Text(glbBinary), STheFile, fileSize});
    }
  }
  // Returning true keeps every value; throwing is what stops the parse.
  const auto depthLimit = [](int depth, TJson::parse_event_t, TJson&) {
    if (depth > kDeepestNesting) Malformed(FormatMessage(SNestedTooDeep, kDeepestNesting));
    return true;
  };
  // TMalformed is not one of the library's exceptions, so each needs its own handler.
  try {
    const TJson gltf = TJson::parse(json, depthLimit);
    CheckGltfJson(gltf, glbBinary, double(data.size()), sideFiles, name);
  } catch (const TMalformed& e) {
    Fail(SGltfMalformed, {name, e.problem});
  } catch (const TJson::exception& e) {
    Fail(SGltfMalformed, {name, e.what()});
  }
}
