#include "scene/GLFileImported.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string_view>

#include <assimp/BaseImporter.h>
#include <assimp/MemoryIOWrapper.h>
#include <assimp/importerdesc.h>
#include <assimp/scene.h>
#include <assimp/Importer.hpp>

#include "ImportedChecks.h"
#include "ImportedScene.h"
#include "MeshFileBytes.h"
#include "MeshSideFiles.h"
#include "base/Errors.h"
#include "base/MessageFormat.h"

namespace {

constexpr char SEmptyFile[] = "{}: the file is empty";
constexpr char SUnknownExtension[] = "{}: not a mesh format read here (expected .stl, .obj, .ply, .gltf or .glb)";
constexpr char SImportFailed[] = "{}: {}";
constexpr char SCouldNotBeRead[] = "the file could not be read";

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

// The importer reads data under a name of no folder, so that every side file it asks for comes as
// the mesh names it, and goes through sideFolder's checks (empty: none is read).
TImportedMeshes Import(std::span<const std::uint8_t> data, const std::string& extension, const std::string& name,
                       const std::string& sideFolder) {
  if (!IsImportedMeshExtension(extension)) imported::Fail(SUnknownExtension, {name});
  if (data.empty()) imported::Fail(SEmptyFile, {name});
  std::optional<std::vector<std::uint8_t>> closed;
  if (extension == ".stl") CheckStlClaims(data, name);
  if (extension == ".ply") closed = CheckPlyClaims(data, name);
  const std::string mainName = std::string(AI_MEMORYIO_MAGIC_FILENAME) + extension;
  TMeshSideFiles io(closed ? std::span<const std::uint8_t>(*closed) : data, mainName, sideFolder, name);
  if (extension == ".gltf" || extension == ".glb") CheckGltfClaims(data, extension == ".glb", io, name);

  Assimp::Importer importer;
  Assimp::BaseImporter* reader = ImporterFor(importer, extension);
  if (!reader) imported::Fail(SUnknownExtension, {name});
  // The importer hands over a scene it made with new; it catches its own parse errors.
  std::unique_ptr<aiScene> scene(reader->ReadFile(&importer, mainName, &io));
  // A side file refused for what or where it is fails the read even when the importer went on
  // without it; a missing one is the importer's to judge (an OBJ is drawn without its materials).
  if (io.RefusedUnsafe() || (!scene && io.Refusal())) throw vorlix::Exception(*io.Refusal());
  if (!scene) {
    std::string problem = reader->GetErrorText();
    if (problem.empty()) problem = SCouldNotBeRead;
    imported::Fail(SImportFailed, {name, problem});
  }
  return ConvertImportedScene(*scene, name);
}

std::string LowerCaseExtension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

}  // namespace

bool IsImportedMeshExtension(const std::string& extension) {
  return std::any_of(std::begin(kImporters), std::end(kImporters),
                     [&](const TImporterChoice& choice) { return choice.extension == extension; });
}

TImportedMeshes ReadImportedMeshes(std::span<const std::uint8_t> data, const std::string& extension,
                                   const std::string& sourceName, const std::string& sideFolder) {
  return Import(data, extension, sourceName, sideFolder);
}

TImportedMeshes ReadImportedMeshFile(const std::string& path) {
  const std::string extension = LowerCaseExtension(path);
  if (!IsImportedMeshExtension(extension)) imported::Fail(SUnknownExtension, {path});
  const TMeshFileBytes bytes = ReadMeshFileBytes(path, kMaxImportedMeshFileSize, "hull mesh");
  std::string folder = std::filesystem::path(path).parent_path().string();
  if (folder.empty()) folder = ".";
  return Import(*bytes, extension, path, folder);
}
