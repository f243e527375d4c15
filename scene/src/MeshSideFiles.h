#pragma once
// Every file the importer opens while it reads a hull mesh goes through here: the mesh itself,
// served from the bytes already read, and the side files that the mesh names (glTF buffers and
// images, an OBJ's material library). A side file's name comes from inside an untrusted file, so
// it is opened only when it names a regular file inside the mesh file's folder (no absolute path,
// no ".." out of it), of at most kMaxImportedMeshFileSize bytes; anything else is refused with a
// message naming the mesh file and the name. A FIFO is opened without waiting for a writer, so
// that a FIFO nobody writes is refused instead of waited on. Each side file is read once.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <assimp/IOSystem.hpp>

class TMeshSideFiles final : public Assimp::IOSystem {
 public:
  // data is served as mainName; side files come from folder (empty: the mesh is held in memory
  // and has none); meshName stands for the mesh in messages. data must outlive this.
  TMeshSideFiles(std::span<const std::uint8_t> data, std::string mainName, std::string folder, std::string meshName);
  ~TMeshSideFiles() override;

  bool Exists(const char* file) const override;
  char getOsSeparator() const override { return '/'; }
  Assimp::IOStream* Open(const char* file, const char* mode = "rb") override;
  void Close(Assimp::IOStream* stream) override;
  // Reading needs none of these, and a mesh file never gets to touch the file system through them.
  bool CreateDirectory(const std::string&) override { return false; }
  bool ChangeDirectory(const std::string&) override { return false; }
  bool DeleteFile(const std::string&) override { return false; }

  // The bytes of the side file of that name; throws vorlix::Exception naming the mesh and the name.
  std::span<const std::uint8_t> Bytes(const std::string& name);
  // The message of the first side file refused so far for what or where it is, or failing that
  // of the first missing one.
  std::optional<std::string> Refusal() const;
  // True when a side file was refused for what or where it is (not merely missing).
  bool RefusedUnsafe() const;

 private:
  struct TSideFile {
    std::vector<std::uint8_t> bytes;
    std::string refusal;  // empty: read
    bool missing = false;
  };
  const TSideFile& Load(const std::string& name) const;

  std::span<const std::uint8_t> FData;
  std::string FMainName;
  std::string FFolder;
  std::string FMeshName;
  mutable std::map<std::string, TSideFile> FSideFiles;
  mutable std::vector<std::string> FRefusalOrder;  // names, in the order they were refused
  mutable std::uintmax_t FSideBytes = 0;
};
