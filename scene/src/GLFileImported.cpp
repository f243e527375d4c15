/*
 * Reads STL, OBJ, PLY and glTF meshes through Assimp, after testing what the file claims about its
 * own size. Both entry points accept only extensions listed in kImporters, run CheckClaims on the
 * bytes and then call Import, which runs the one matching importer and hands its scene to
 * TSceneConverter. The converter walks the node tree, applies the transforms, splits polygons into
 * triangles and computes normals. The order matters: the checks must pass before the importer sees
 * the data. Failures they find surface as a vorlix::Exception whose message begins with the
 * source's name.
 */
#include "scene/GLFileImported.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string_view>
#include <vector>

#include <assimp/BaseImporter.h>
#include <assimp/MemoryIOWrapper.h>
#include <assimp/importerdesc.h>
#include <assimp/material.h>
#include <assimp/scene.h>
#include <assimp/Importer.hpp>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "base/Errors.h"
#include "base/FileBytes.h"
#include "base/MessageFormat.h"

namespace {

// Each pattern starts with the source's name and a colon; CheckGltf relies on that to recognise
// messages that are already complete.
constexpr char SEmptyFile[] = "{}: the file is empty";
constexpr char SUnknownExtension[] = "{}: not a mesh format read here (expected .stl, .obj, .ply, .gltf or .glb)";
constexpr char SImportFailed[] = "{}: {}";
constexpr char SStlTooShort[] = "{}: a binary STL file needs 84 bytes of header, the file has {}";
constexpr char SStlClaimsMore[] = "{}: the file claims {} triangles ({} bytes), but holds only {} bytes";
constexpr char SPlyClaimsMore[] =
    "{}: the header claims {} elements \"{}\" (at least {} bytes), but {} bytes follow it";
constexpr char SPlyBadHeader[] = "{}: not a PLY header the reader takes: {}";
constexpr char SGltfMalformed[] = "{}: malformed glTF: {}";
constexpr char SGltfClaimsMore[] = "{}: {} claims {} bytes, but {} holds only {}";
constexpr char SNonFiniteVertex[] = "{}: vertex {} of mesh \"{}\" is not a finite number";
constexpr char SNoUsableMesh[] = "{}: no mesh with at least three vertices and a triangle";

// The importer of each extension, by the name the library gives it: the only ones ever run.
struct TImporterChoice {
  std::string_view extension;
  std::string_view importerName;
};
// Extensions are compared exactly, so they must arrive in lower case with their dot. Two of them
// share one importer.
constexpr TImporterChoice kImporters[] = {
    {".stl", "Stereolithography (STL) Importer"},
    {".obj", "Wavefront Object Importer"},
    {".ply", "Stanford Polygon Library (PLY) Importer"},
    {".gltf", "glTF2 Importer"},
    {".glb", "glTF2 Importer"},
};

// Unlike a pattern's other arguments, the name is easy to forget: it has to be the first entry of
// args.
[[noreturn]] void Fail(std::string_view pattern, std::initializer_list<std::string_view> args) {
  throw vorlix::Exception(FormatMessage(pattern, args));
}

// Fifteen digits keep byte counts whole: 4294967384 would print as 4.29497e+09 at the stream's
// default precision.
std::string Text(double value) {
  std::ostringstream text;
  text.precision(15);
  text << value;
  return text.str();
}

// Each byte is widened before the shift, since a promoted int would overflow at << 24. Callers
// must ensure that at + 3 is inside data.
std::uint32_t LittleU32(std::span<const std::uint8_t> data, std::size_t at) {
  return std::uint32_t(data[at]) | std::uint32_t(data[at + 1]) << 8 | std::uint32_t(data[at + 2]) << 16 |
         std::uint32_t(data[at + 3]) << 24;
}

// --- What a file claims about its own size, checked before the importer allocates for it. ---

void CheckStl(std::span<const std::uint8_t> data, const std::string& name) {
  std::size_t start = 0;
  while (start < data.size() && std::isspace(data[start])) ++start;
  // start never exceeds the size, so the subtraction cannot wrap. Fewer than five bytes left give
  // a shorter head that cannot equal "solid".
  const std::string_view head(reinterpret_cast<const char*>(data.data()) + start,
                              std::min<std::size_t>(5, data.size() - start));
  if (data.size() >= 84) {
    // The importer takes a file for binary when 84 + 50 x count equals its size in 32-bit
    // arithmetic, which wraps for a count above 2^32 / 50; such a count is refused here by its true
    // size, without relying on the importer's own later check.
    const std::uint32_t count = LittleU32(data, 80);
    // Double holds this exactly even for the largest count. A count of 85899346 claims 4294967384
    // bytes, but wraps to 88 in 32 bits, so an 88-byte file would match below without the
    // comparison of true sizes.
    const double claimed = 84.0 + 50.0 * count;
    const bool readAsBinary = std::uint32_t(count * 50u + 84u) == std::uint32_t(data.size());
    if (readAsBinary && claimed == double(data.size())) return;
    // A file starting with "solid" is refused only if the wrapped size matches, because in real
    // ASCII text bytes 80 to 83 are just characters, not a count.
    if (readAsBinary || (head != "solid" && claimed > double(data.size())))
      Fail(SStlClaimsMore, {name, std::to_string(count), Text(claimed), std::to_string(data.size())});
    return;  // ASCII ("solid ..."), or a binary size the importer refuses itself
  }
  // Too short for a binary header, so only ASCII text can pass.
  if (head != "solid") Fail(SStlTooShort, {name, std::to_string(data.size())});
}

// The scalar types of PLY, with their sizes in a binary file.
constexpr std::pair<std::string_view, std::size_t> kPlyTypes[] = {
    {"char", 1},  {"uchar", 1},   {"int8", 1},   {"uint8", 1},  {"short", 2}, {"ushort", 2},
    {"int16", 2}, {"uint16", 2},  {"int", 4},    {"uint", 4},   {"int32", 4}, {"uint32", 4},
    {"float", 4}, {"float32", 4}, {"double", 8}, {"float64", 8}};

// Returns 0 for a word that is no PLY type; CheckPly uses that as its test for a valid property.
std::size_t PlyScalarSize(const std::string& type) {
  for (const auto& [name, size] : kPlyTypes)
    if (name == type) return size;
  return 0;
}

// Every header line must be one that PLY has, each word where it belongs: the importer loops
// without end on a header line it cannot take ("property li2" before ASCII data hung it for good).
// The elements' counts, at their least sizes, must fit in the bytes after the header.
void CheckPly(std::span<const std::uint8_t> data, const std::string& name) {
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  // The header closes with a line of its own: "end_header" inside another line (a property's
  // name run into it) made the importer loop for good too.
  std::size_t end = text.find("\nend_header");
  // The searched text is 11 characters long, so end + 11 is the character after it. A match counts
  // only if a line break or the end of the data follows.
  while (end != std::string_view::npos && end + 11 < text.size() && text[end + 11] != '\n' && text[end + 11] != '\r')
    end = text.find("\nend_header", end + 1);
  // Steps over the leading line break, so end now points at the word itself and the header text
  // stops just before it.
  if (end != std::string_view::npos) ++end;
  if (text.rfind("ply", 0) != 0 || end == std::string_view::npos)
    Fail(SPlyBadHeader, {name, "it must begin with \"ply\" and close with \"end_header\""});
  const std::size_t bodyStart = std::min(text.find('\n', end) + 1, text.size());
  const double bodySize = double(text.size() - std::min(bodyStart, text.size()));
  std::istringstream header{std::string(text.substr(0, end))};
  // Set by the format line and used for the property lines that follow it.
  bool binary = false;
  struct TElement {
    std::string name;
    double count = 0;
    // Sum over the element's properties, in bytes for one element.
    double leastSize = 0;
  };
  std::vector<TElement> elements;
  int number = 0;
  for (std::string line; std::getline(header, line);) {
    ++number;
    // Files with CRLF line ends leave the carriage return on the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> word;
    for (std::string w; words >> w;) word.push_back(w);
    // Throws, so code after a call to bad() may rely on the condition it tested.
    const auto bad = [&] { Fail(SPlyBadHeader, {name, "line " + std::to_string(number) + " is \"" + line + "\""}); };
    // Blank header lines are refused here, which also makes word[0] valid below.
    if (word.empty()) bad();
    const std::string& keyword = word[0];
    if (keyword == "ply" || keyword == "comment" || keyword == "obj_info") {
      if (keyword == "ply" && word.size() != 1) bad();
    } else if (keyword == "format") {
      if (word.size() != 3 ||
          (word[1] != "ascii" && word[1] != "binary_little_endian" && word[1] != "binary_big_endian"))
        bad();
      binary = word[1] != "ascii";
    } else if (keyword == "element") {
      // At most 15 digits keep the count exact in a double and std::stod within range. Signs,
      // points and exponents are refused.
      if (word.size() != 3 || word[2].find_first_not_of("0123456789") != std::string::npos || word[2].size() > 15)
        bad();
      elements.push_back({word[1], std::stod(word[2]), 0});
    } else if (keyword == "property" && !elements.empty()) {
      // "property list uchar int vertex_indices" has five words, with the count's type in word[2]
      // and the items' in word[3]; "property float x" has three.
      const bool list = word.size() == 5 && word[1] == "list";
      if (list ? PlyScalarSize(word[2]) == 0 || PlyScalarSize(word[3]) == 0
               : word.size() != 3 || PlyScalarSize(word[1]) == 0)
        bad();
      // A list holds at least its count; an ASCII value takes at least a digit and a separator.
      elements.back().leastSize += binary ? double(PlyScalarSize(word[list ? 2 : 1])) : 2.0;
    } else {
      bad();
    }
  }
  double least = 0;
  for (const TElement& element : elements) {
    // An element without properties still counts as one byte each. In a binary file, 1000 vertices
    // of three floats need 12000 bytes and 500 faces with a uchar-counted list at least 500 more,
    // so the body must hold 12500.
    least += element.count * std::max(element.leastSize, 1.0);
    // The sum runs over the elements so far, so the message gives the running total, not the need
    // of this element alone.
    if (!(least <= bodySize))
      Fail(SPlyClaimsMore, {name, Text(element.count), element.name, Text(least), Text(bodySize)});
  }
}

using TJson = nlohmann::json;

// Counts become doubles so that sums and products of huge values grow instead of wrapping round to
// small ones.
double Count(const TJson& object, const char* key, double fallback = 0) {
  if (!object.contains(key)) return fallback;
  const TJson& value = object.at(key);
  // Negative and fractional numbers fail here, as do strings; a missing key is not an error but
  // gives the fallback.
  if (!value.is_number_unsigned()) throw vorlix::Exception(std::string(key) + " is not a count");
  return double(value.get<std::uint64_t>());
}

std::size_t Index(const TJson& object, const char* key, std::size_t size, const std::string& what) {
  // The fallback of -1 makes a missing key fail the range test below, so a reference is mandatory.
  // With size 0 every index fails.
  const double index = Count(object, key, -1);
  if (!(index >= 0 && index < double(size))) throw vorlix::Exception(what + " names no such " + key);
  return std::size_t(index);
}

double Base64Size(std::string_view uri) {
  const std::size_t comma = uri.find(',');
  std::string_view payload = uri.substr(comma + 1);
  while (!payload.empty() && payload.back() == '=') payload.remove_suffix(1);
  // Four characters carry three bytes. "AAA=" has three left after the padding is dropped, and
  // 2.25 rounds down to 2 bytes.
  return std::floor(double(payload.size()) * 3 / 4);
}

// Buffers, buffer views and accessors must lie inside what holds them. glbBinary is the size of a
// .glb file's binary chunk (below 0: none); fileSize the whole file's; folder is where side
// buffers are (empty: in memory).
void CheckGltfJson(const TJson& gltf, double glbBinary, double fileSize, const std::string& folder,
                   const std::string& name) {
  // Errors thrown directly here lack the source's name; CheckGltf catches them and adds it.
  if (!gltf.is_object()) throw vorlix::Exception("the top is not an object");
  // Stands in for missing lists. The references below may bind to it, so it has to live as long as
  // they do.
  const TJson empty = TJson::array();
  const TJson& buffers = gltf.contains("buffers") ? gltf.at("buffers") : empty;
  const TJson& views = gltf.contains("bufferViews") ? gltf.at("bufferViews") : empty;
  const TJson& accessors = gltf.contains("accessors") ? gltf.at("accessors") : empty;
  if (!buffers.is_array() || !views.is_array() || !accessors.is_array())
    throw vorlix::Exception("buffers, bufferViews and accessors must be lists");

  // Holds the claimed sizes, indexed like buffers; the views are measured against these.
  std::vector<double> bufferSizes;
  for (std::size_t i = 0; i < buffers.size(); ++i) {
    const std::string what = "buffer " + std::to_string(i);
    const double claimed = Count(buffers[i], "byteLength");
    double held = claimed;
    if (!buffers[i].contains("uri")) {
      // Without a uri the bytes can come only from the binary chunk. If there is none, just a
      // byteLength of 0 passes.
      held = glbBinary < 0 ? 0 : glbBinary;
      if (claimed > held) Fail(SGltfClaimsMore, {name, what, Text(claimed), "the binary chunk", Text(held)});
    } else {
      // A uri that is not a string makes the JSON library throw, which CheckGltf reports as
      // malformed glTF.
      const std::string uri = buffers[i].at("uri").get<std::string>();
      if (uri.rfind("data:", 0) == 0) {
        held = Base64Size(uri);
        if (claimed > held) Fail(SGltfClaimsMore, {name, what, Text(claimed), "its data", Text(held)});
      } else if (!folder.empty()) {
        std::error_code error;
        const auto path = std::filesystem::path(folder) / uri;
        const double size = double(std::filesystem::file_size(path, error));
        // When the size cannot be read, error is set and size is meaningless, so the comparison is
        // skipped and the importer deals with the file.
        if (!error && claimed > size) Fail(SGltfClaimsMore, {name, what, Text(claimed), path.string(), Text(size)});
      }
    }
    bufferSizes.push_back(claimed);
  }
  std::vector<double> viewSizes;
  for (std::size_t i = 0; i < views.size(); ++i) {
    const std::string what = "buffer view " + std::to_string(i);
    const std::size_t buffer = Index(views[i], "buffer", bufferSizes.size(), what);
    // Offset 12 and length 24 need a buffer of at least 36 bytes.
    const double end = Count(views[i], "byteOffset") + Count(views[i], "byteLength");
    if (end > bufferSizes[buffer])
      Fail(SGltfClaimsMore, {name, what, Text(end), "buffer " + std::to_string(buffer), Text(bufferSizes[buffer])});
    viewSizes.push_back(Count(views[i], "byteLength"));
  }
  static const std::pair<const char*, int> kComponents[] = {{"SCALAR", 1}, {"VEC2", 2}, {"VEC3", 3}, {"VEC4", 4},
                                                            {"MAT2", 4},   {"MAT3", 9}, {"MAT4", 16}};
  for (std::size_t i = 0; i < accessors.size(); ++i) {
    const TJson& accessor = accessors[i];
    const std::string what = "accessor " + std::to_string(i);
    if (accessor.contains("sparse")) throw vorlix::Exception(what + " is sparse, which is not read here");
    const double componentType = Count(accessor, "componentType");
    const double componentSize = componentType == 5120 || componentType == 5121   ? 1
                                 : componentType == 5122 || componentType == 5123 ? 2
                                 : componentType == 5125 || componentType == 5126 ? 4
                                                                                  : 0;
    // A missing componentType counts as 0 and ends up here too.
    if (componentSize == 0) throw vorlix::Exception(what + " has an unknown componentType");
    const std::string type = accessor.at("type").get<std::string>();
    int components = 0;
    for (const auto& [typeName, n] : kComponents)
      if (type == typeName) components = n;
    if (components == 0) throw vorlix::Exception(what + " has an unknown type");
    const double count = Count(accessor, "count");
    // Bytes of one element: a VEC3 of 4-byte components takes 12.
    const double element = componentSize * components;
    if (!accessor.contains("bufferView")) {
      // All zeros, which the importer makes: no more of them than the file has bytes.
      if (count * element > fileSize)
        Fail(SGltfClaimsMore, {name, what, Text(count * element), "the file", Text(fileSize)});
      // Nothing further to measure: without a view there is no offset or stride.
      continue;
    }
    const std::size_t view = Index(accessor, "bufferView", viewSizes.size(), what);
    // A missing byteStride, or one smaller than the element, is taken as tightly packed.
    const double stride = std::max(Count(views[view], "byteStride"), element);
    // The last element needs its own size, not a full stride: offset 4, count 10, stride 16 and
    // element 12 end at 4 + 9 x 16 + 12 = 160. A count of 0 is handled apart, since count - 1
    // would be negative.
    const double end = count == 0 ? 0 : Count(accessor, "byteOffset") + (count - 1) * stride + element;
    if (end > viewSizes[view])
      Fail(SGltfClaimsMore, {name, what, Text(end), "buffer view " + std::to_string(view), Text(viewSizes[view])});
  }
}

void CheckGltf(std::span<const std::uint8_t> data, bool binary, const std::string& folder, const std::string& name) {
  std::string_view json(reinterpret_cast<const char*>(data.data()), data.size());
  // Stays below 0 for a .gltf file, and for a .glb file without a binary chunk.
  double glbBinary = -1;
  if (binary) {
    // The container: "glTF", version, total length; then a JSON chunk and an optional binary one.
    if (data.size() < 20 || std::memcmp(data.data(), "glTF", 4) != 0)
      Fail(SGltfMalformed, {name, "not a binary glTF container"});
    // The size test above guarantees the 20 bytes that this read and the next one need.
    if (LittleU32(data, 8) > data.size())
      Fail(SGltfClaimsMore,
           {name, "the container", std::to_string(LittleU32(data, 8)), "the file", std::to_string(data.size())});
    // Kept as a double so that adding 20 cannot wrap in 32 bits.
    const double jsonLength = LittleU32(data, 12);
    if (20 + jsonLength > double(data.size()))
      Fail(SGltfClaimsMore, {name, "the JSON chunk", Text(jsonLength), "the file", std::to_string(data.size())});
    // From here on only the JSON chunk is parsed, not the container around it.
    json = json.substr(20, std::size_t(jsonLength));
    const double binaryHeader = 20 + jsonLength;
    // A binary chunk is looked for only if its 8-byte header fits; fewer bytes after the JSON are
    // ignored.
    if (binaryHeader + 8 <= double(data.size())) {
      glbBinary = LittleU32(data, std::size_t(binaryHeader));
      if (binaryHeader + 8 + glbBinary > double(data.size()))
        Fail(SGltfClaimsMore, {name, "the binary chunk", Text(glbBinary), "the file", std::to_string(data.size())});
    }
  }
  // Nesting beyond what glTF uses is refused before the parser builds it.
  constexpr int kDeepestNesting = 32;
  // The parser calls this as it goes, so throwing stops it at the first value that lies too deep.
  // Returning true keeps the value.
  const auto depthLimit = [](int depth, TJson::parse_event_t, TJson&) {
    if (depth > kDeepestNesting) throw vorlix::Exception("nested deeper than " + std::to_string(kDeepestNesting));
    return true;
  };
  try {
    const TJson gltf = TJson::parse(json, depthLimit);
    CheckGltfJson(gltf, glbBinary, double(data.size()), folder, name);
  } catch (const vorlix::Exception& e) {
    // Messages from Fail already start with the name and pass through unchanged; the others are
    // wrapped so that the name appears once.
    if (std::string_view(e.what()).rfind(name + ":", 0) == 0) throw;
    Fail(SGltfMalformed, {name, e.what()});
  } catch (const TJson::exception& e) {
    Fail(SGltfMalformed, {name, e.what()});
  }
}

void CheckClaims(std::span<const std::uint8_t> data, const std::string& extension, const std::string& folder,
                 const std::string& name) {
  // For .obj this is the only check, as none of the branches below applies to it.
  if (data.empty()) Fail(SEmptyFile, {name});
  if (extension == ".stl") CheckStl(data, name);
  if (extension == ".ply") CheckPly(data, name);
  if (extension == ".gltf" || extension == ".glb") CheckGltf(data, extension == ".glb", folder, name);
}

// --- The importer's scene, made into mesh objects. ---

Assimp::BaseImporter* ImporterFor(const Assimp::Importer& importer, const std::string& extension) {
  for (const TImporterChoice& choice : kImporters) {
    if (choice.extension != extension) continue;
    for (std::size_t i = 0; i < importer.GetImporterCount(); ++i) {
      // The pointer belongs to the Assimp::Importer, so it is usable only while that object lives.
      if (choice.importerName == importer.GetImporterInfo(i)->mName) return importer.GetImporter(i);
    }
  }
  // Also the result when the library was built without the importer; Import then reports an
  // unknown extension.
  return nullptr;
}

// Exactly the identity: then vertices are taken as stored, bit for bit.
bool IsIdentity(const aiMatrix4x4& m) {
  for (unsigned row = 0; row < 4; ++row)
    for (unsigned column = 0; column < 4; ++column)
      if (m[row][column] != (row == column ? 1.0f : 0.0f)) return false;
  return true;
}

// Works for one Convert call and keeps references, so the scene and the name must outlive it.
class TSceneConverter {
 public:
  TSceneConverter(const aiScene& scene, const std::string& name) : FScene(scene), FName(name) {}

  TImportedMeshes Convert() {
    if (FScene.mRootNode) Walk(*FScene.mRootNode, aiMatrix4x4());
    if (FResult.meshes.empty()) Fail(SNoUsableMesh, {FName});
    return std::move(FResult);
  }

 private:
  void Walk(const aiNode& node, const aiMatrix4x4& parent) {
    // The total number of nodes is limited, counted over the whole walk rather than by depth.
    if (++FNodesVisited > 100000) Fail(SImportFailed, {FName, "too many nodes"});
    // Skipping the product for identity nodes keeps the parent's matrix bit for bit, so a chain of
    // such nodes still passes IsIdentity in AddMesh. Otherwise the node's own transform acts
    // first, then the parent's.
    const aiMatrix4x4 transform = IsIdentity(node.mTransformation) ? parent : parent * node.mTransformation;
    // A mesh named by two nodes is added twice, each time with that node's transform.
    for (unsigned i = 0; i < node.mNumMeshes; ++i) {
      if (node.mMeshes[i] < FScene.mNumMeshes) AddMesh(*FScene.mMeshes[node.mMeshes[i]], transform);
    }
    for (unsigned i = 0; i < node.mNumChildren; ++i) Walk(*node.mChildren[i], transform);
  }

  void AddMesh(const aiMesh& mesh, const aiMatrix4x4& transform) {
    if (mesh.mNumVertices < 3 || !mesh.mVertices) return;
    TMeshObject object;
    object.SetName(mesh.mName.C_Str());
    const bool identity = IsIdentity(transform);
    // All vertices are tested, including those no face uses, and after the transform, which can
    // itself overflow to infinity.
    for (unsigned i = 0; i < mesh.mNumVertices; ++i) {
      const aiVector3D v = identity ? mesh.mVertices[i] : transform * mesh.mVertices[i];
      if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
        Fail(SNonFiniteVertex, {FName, std::to_string(i), object.Name()});
      object.Vertices().emplace_back(v.x, v.y, v.z);
    }
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
      const aiFace& face = mesh.mFaces[f];
      // Points and lines have fewer than three indices and are dropped.
      if (face.mNumIndices < 3) continue;
      bool inRange = true;
      // One index out of range drops the whole polygon, while the rest of the mesh is kept.
      for (unsigned k = 0; k < face.mNumIndices; ++k) inRange = inRange && face.mIndices[k] < mesh.mNumVertices;
      if (!inRange) continue;
      // Splits the polygon into a fan around its first corner: 0 1 2 3 becomes (0, 1, 2) and (0,
      // 2, 3), so n corners give n - 2 triangles.
      for (unsigned k = 1; k + 1 < face.mNumIndices; ++k)
        object.Faces().emplace_back(face.mIndices[0], face.mIndices[k], face.mIndices[k + 1]);
    }
    if (object.Faces().empty()) return;
    ComputeNormals(object);
    // Must run before push_back, as the empty list marks the first mesh kept. If that mesh has no
    // colour, later ones are not asked.
    if (FResult.meshes.empty()) FResult.colour = OwnColour(mesh.mMaterialIndex);
    FResult.meshes.push_back(std::move(object));
  }

  // Area-weighted face normals summed at each corner.
  static void ComputeNormals(TMeshObject& object) {
    std::vector<glm::vec3>& normals = object.Normals();
    normals.assign(object.Vertices().size(), glm::vec3(0.0f));
    for (const glm::uvec3& face : object.Faces()) {
      const auto& v = object.Vertices();
      // The cross product is twice as long as the triangle's area, which provides the weighting:
      // legs of 1 and 1 add a length of 1, legs of 2 and 2 a length of 4.
      const glm::vec3 n = glm::cross(v[face.y] - v[face.x], v[face.z] - v[face.x]);
      normals[face.x] += n;
      normals[face.y] += n;
      normals[face.z] += n;
    }
    for (glm::vec3& n : normals) {
      const float length = glm::length(n);
      // A vertex without faces, one whose normals cancel out, or an overflowing sum gets a zero
      // normal instead of NaN from the division.
      n = length > 0 && std::isfinite(length) ? n / length : glm::vec3(0.0f);
    }
  }

  // The library gives a mesh without a material of the file's own one named "DefaultMaterial".
  std::optional<glm::vec4> OwnColour(unsigned materialIndex) const {
    // No colour is a normal outcome, not an error: the caller receives an empty optional.
    if (materialIndex >= FScene.mNumMaterials) return std::nullopt;
    const aiMaterial* material = FScene.mMaterials[materialIndex];
    aiString materialName;
    if (material->Get(AI_MATKEY_NAME, materialName) == AI_SUCCESS &&
        std::string_view(materialName.C_Str()) == AI_DEFAULT_MATERIAL_NAME)
      return std::nullopt;
    aiColor4D colour;
    if (aiGetMaterialColor(material, AI_MATKEY_COLOR_DIFFUSE, &colour) != AI_SUCCESS) return std::nullopt;
    const glm::vec4 result(colour.r, colour.g, colour.b, colour.a);
    for (int i = 0; i < 4; ++i)
      if (!std::isfinite(result[i])) return std::nullopt;
    // Components outside the range are cut, so 1.5 becomes 1 and -0.2 becomes 0.
    return glm::clamp(result, glm::vec4(0.0f), glm::vec4(1.0f));
  }

  const aiScene& FScene;
  const std::string& FName;
  TImportedMeshes FResult;
  int FNodesVisited = 0;
};

// io serves the files (null: the file system).
TImportedMeshes Import(const std::string& importPath, Assimp::IOSystem* io, const std::string& extension,
                       const std::string& name) {
  // Declared before scene, so it outlives both the reader taken from it and the scene.
  Assimp::Importer importer;
  if (!io) io = importer.GetIOHandler();
  Assimp::BaseImporter* reader = ImporterFor(importer, extension);
  if (!reader) Fail(SUnknownExtension, {name});
  // The importer hands over a scene it made with new; it catches its own parse errors.
  std::unique_ptr<aiScene> scene(reader->ReadFile(&importer, importPath, io));
  if (!scene) {
    std::string problem = reader->GetErrorText();
    if (problem.empty()) problem = "the file could not be read";
    Fail(SImportFailed, {name, problem});
  }
  // The converter copies vertices, faces and names into its own objects, so the scene can be freed
  // on return.
  return TSceneConverter(*scene, name).Convert();
}

}  // namespace

bool IsImportedMeshExtension(const std::string& extension) {
  return std::any_of(std::begin(kImporters), std::end(kImporters),
                     [&](const TImporterChoice& choice) { return choice.extension == extension; });
}

TImportedMeshes ReadImportedMeshes(std::span<const std::uint8_t> data, const std::string& extension,
                                   const std::string& sourceName) {
  // CheckClaims ignores extensions it does not know, so they have to be refused before it.
  if (!IsImportedMeshExtension(extension)) Fail(SUnknownExtension, {sourceName});
  CheckClaims(data, extension, "", sourceName);
  // The memory file system serves the magic name only: no side file is opened.
  Assimp::MemoryIOSystem io(data.data(), data.size(), nullptr);
  return Import(std::string(AI_MEMORYIO_MAGIC_FILENAME) + extension, &io, extension, sourceName);
}

TImportedMeshes ReadImportedMeshFile(const std::string& path) {
  // The extension is put into lower case because the table is matched exactly: "Hull.STL" gives
  // ".stl". The cast to unsigned char matters, since tolower is undefined for negative values.
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Refused before the file is opened.
  if (!IsImportedMeshExtension(extension)) Fail(SUnknownExtension, {path});
  const std::vector<std::uint8_t> bytes = ReadBoundedFile(path, kMaxImportedMeshFileSize, "hull mesh");
  std::string folder = std::filesystem::path(path).parent_path().string();
  // A bare file name has no parent folder, and an empty folder would mean "in memory" to
  // CheckGltfJson, which then skips the sizes of side files.
  if (folder.empty()) folder = ".";
  // The bytes serve these checks alone; the importer opens the path itself.
  CheckClaims(bytes, extension, folder, path);
  // Side files (glTF buffers, OBJ material libraries) are found beside the file by its path.
  return Import(path, nullptr, extension, path);
}
