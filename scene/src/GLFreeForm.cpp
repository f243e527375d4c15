/*
 * Loads a mesh file into the free form, choosing the reader by the path's lower-cased extension. A
 * .3ds file goes to its own reader and brings no colour; the other accepted extensions share one
 * reader, whose meshes and colour are taken together.
 */
#include "scene/GLFreeForm.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "base/Errors.h"
#include "base/FileBytes.h"
#include "base/MessageFormat.h"
#include "scene/GLFile3DS.h"
#include "scene/GLFileImported.h"

namespace {

constexpr char SUnknownMeshFormat[] = "{}: unknown mesh file format (expected .3ds, .stl, .obj, .ply, .gltf or .glb)";

std::string LowerCaseExtension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

}  // namespace

void TGLFreeForm::LoadFromFile(const std::string& path) {
  RequireFile(path);  // a directory is named as one, whatever its name ends with
  const std::string extension = LowerCaseExtension(path);
  if (extension == ".3ds") {
    // The reader returns before the member is assigned, so an exception leaves the earlier meshes
    // and colour in place.
    FMeshObjects = Read3DSFile(path);
    // Drops the colour an earlier load may have left.
    FFileColour.reset();
    return;
  }
  if (!IsImportedMeshExtension(extension)) throw vorlix::Exception(FormatMessage(SUnknownMeshFormat, path));
  TImportedMeshes imported = ReadImportedMeshFile(path);
  FMeshObjects = std::move(imported.meshes);
  FFileColour = imported.colour;
}
