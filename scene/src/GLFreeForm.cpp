#include "scene/GLFreeForm.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "MeshFileBytes.h"
#include "base/Errors.h"
#include "base/FileBytes.h"
#include "base/MessageFormat.h"
#include "scene/GLFile3DS.h"
#include "scene/GLFileImported.h"

namespace {

constexpr char SUnknownMeshFormat[] = "{}: unknown mesh file format (expected .3ds, .stl, .obj, .ply, .gltf or .glb)";
constexpr char SUnknownStreamFormat[] =
    "{}: unknown mesh file format (expected .3ds, .stl, .obj, .ply, .gltf or .glb; a pipe's format is taken from its "
    "first bytes, and these are none of them)";

std::string LowerCaseExtension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

bool IsKnownExtension(const std::string& extension) {
  return extension == ".3ds" || IsImportedMeshExtension(extension);
}

// The format of a mesh given as a stream whose name says nothing (/dev/stdin, /dev/fd/63), from
// its first bytes; empty when they are of none of the formats.
std::string ExtensionOfContent(std::span<const std::uint8_t> data) {
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  const auto startsWith = [&](std::string_view head) { return text.substr(0, head.size()) == head; };
  if (data.size() >= 6 && data[0] == 0x4D && data[1] == 0x4D) return ".3ds";  // the main chunk
  if (startsWith("glTF")) return ".glb";
  if (startsWith("ply\n") || startsWith("ply\r")) return ".ply";
  if (data.size() >= 84) {
    const std::uint32_t triangles = std::uint32_t(data[80]) | std::uint32_t(data[81]) << 8 |
                                    std::uint32_t(data[82]) << 16 | std::uint32_t(data[83]) << 24;
    if (84.0 + 50.0 * triangles == double(data.size())) return ".stl";
  }
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return "";
  const std::string_view rest = text.substr(first);
  if (rest[0] == '{') return ".gltf";
  if (rest.substr(0, 6) == "solid ") return ".stl";
  // OBJ: a line of one of its own statements first.
  static constexpr std::string_view kObjStatements[] = {"#",  "v ", "vn ", "vt ",     "f ",
                                                        "o ", "g ", "s ",  "mtllib ", "usemtl "};
  for (std::string_view statement : kObjStatements)
    if (rest.substr(0, statement.size()) == statement) return ".obj";
  return "";
}

}  // namespace

void TGLFreeForm::LoadFromFile(const std::string& path) {
  RequireFile(path);  // a directory is named as one, whatever its name ends with
  std::string extension = LowerCaseExtension(path);
  if (!IsKnownExtension(extension)) {
    if (!IsMeshStream(path)) throw vorlix::Exception(FormatMessage(SUnknownMeshFormat, path));
    const TMeshFileBytes bytes = ReadMeshFileBytes(path, kMaxImportedMeshFileSize, "hull mesh");
    extension = ExtensionOfContent(*bytes);
    if (extension.empty()) throw vorlix::Exception(FormatMessage(SUnknownStreamFormat, path));
    TMeshObjectList meshes;
    std::optional<glm::vec4> colour;
    if (extension == ".3ds") {
      meshes = Read3DSMeshes(*bytes, path);
    } else {
      // A stream's folder (/dev/fd) holds nothing it may name.
      TImportedMeshes imported = ReadImportedMeshes(*bytes, extension, path);
      meshes = std::move(imported.meshes);
      colour = imported.colour;
    }
    FMeshObjects = std::move(meshes);
    FFileColour = colour;
    return;
  }
  if (extension == ".3ds") {
    FMeshObjects = Read3DSFile(path);
    FFileColour.reset();
    return;
  }
  TImportedMeshes imported = ReadImportedMeshFile(path);
  FMeshObjects = std::move(imported.meshes);
  FFileColour = imported.colour;
}
