#include "scene/GLFile3DS.h"

#include <bit>
#include <cmath>
#include <optional>

#include "MeshFileBytes.h"
#include "SmoothingNormals.h"
#include "base/Errors.h"
#include "base/MessageFormat.h"

namespace {

// Chunk identifiers of the 3DS format that the reader looks into; all others are skipped.
constexpr std::uint16_t kMainChunk = 0x4D4D;
constexpr std::uint16_t kEditorChunk = 0x3D3D;
constexpr std::uint16_t kNamedObjectChunk = 0x4000;
constexpr std::uint16_t kObjectHiddenChunk = 0x4010;
constexpr std::uint16_t kTriangleMeshChunk = 0x4100;
constexpr std::uint16_t kVertexListChunk = 0x4110;
constexpr std::uint16_t kFaceListChunk = 0x4120;
constexpr std::uint16_t kSmoothingGroupChunk = 0x4150;

// A chunk's length counts these 6 bytes too, so an empty chunk has length 6.
constexpr std::size_t kChunkHeaderSize = 6;  // identifier (2 bytes) and length (4 bytes)
constexpr std::size_t kVertexSize = 12;      // x, y, z as 32-bit floats
constexpr std::size_t kFaceSize = 8;         // a, b, c, flags as 16-bit integers

constexpr char SEmptyFile[] = "{}: the file is empty";
constexpr char SNotA3DSFile[] = "{}: not a 3DS file (it begins with chunk {}, expected 0x4D4D)";
constexpr char STruncatedHeader[] = "{}: truncated chunk header at offset {} ({} bytes left in {}, a header needs 6)";
constexpr char SBadChunkLength[] = "{}: chunk {} at offset {} has an invalid length of {} bytes";
constexpr char SChunkTooLong[] = "{}: chunk {} at offset {} claims {} bytes, but only {} are left in {}";
constexpr char SUnterminatedName[] = "{}: the name of the object at offset {} is not terminated";
constexpr char SDuplicateChunk[] = "{}: object \"{}\" holds more than one chunk {}";
constexpr char SMissingCount[] = "{}: chunk {} of object \"{}\" is too short to hold its count";
constexpr char SCountBeyondData[] = "{}: chunk {} of object \"{}\" claims {} entries, but holds only {} bytes of data";
constexpr char SNonFiniteVertex[] = "{}: vertex {} of object \"{}\" is not a finite number";
constexpr char SFaceIndexOutOfRange[] =
    "{}: face {} of object \"{}\" uses vertex {}, but the object has only {} vertices";
constexpr char SNoUsableMesh[] = "{}: no visible mesh with at least three vertices";

// Object names in messages are cut short: a malformed file can hold a name of megabytes.
std::string ShownName(const std::string& name) {
  constexpr std::size_t kMaxShownName = 40;
  return name.size() <= kMaxShownName ? name : name.substr(0, kMaxShownName) + "...";
}

// Positions are absolute in FData, not relative to the parent: a header at 100 with length 20
// gives dataBegin 106 and end 120.
struct TChunk {
  std::uint16_t id;
  std::size_t offset;     // of the header
  std::size_t dataBegin;  // first byte after the header
  std::size_t end;        // one past the last byte
};

// What a named object's triangle mesh holds, before it becomes a mesh object.
struct TRawMesh {
  // An empty optional means the chunk was absent, which differs from a list with count 0; the
  // duplicate checks rest on that difference.
  std::optional<std::vector<glm::vec3>> vertices;
  std::optional<std::vector<glm::uvec3>> faces;
  std::optional<std::vector<std::uint32_t>> smoothingGroups;
};

// Good for one Parse call, which moves the result out. It keeps only a view of the bytes and a
// reference to the name, so both must outlive it.
class T3DSParser {
 public:
  T3DSParser(std::span<const std::uint8_t> data, const std::string& sourceName) : FData(data), FName(sourceName) {}

  TMeshObjectList Parse() {
    if (FData.empty()) Fail(SEmptyFile, {});
    // A file of one byte skips this test and is reported by ReadChunkHeader as a truncated header.
    if (FData.size() >= 2 && U16(0) != kMainChunk) Fail(SNotA3DSFile, {HexId(U16(0))});
    // Only the main chunk counts; bytes after it are ignored.
    const TChunk main = ReadChunkHeader(0, FData.size(), "the file");
    ForEachChunk(main, [&](const TChunk& chunk) {
      if (chunk.id == kEditorChunk)
        ForEachChunk(chunk, [&](const TChunk& c) {
          if (c.id == kNamedObjectChunk) ParseNamedObject(c);
        });
    });
    // Also reached when all meshes are hidden or have fewer than three vertices.
    if (FMeshes.empty()) Fail(SNoUsableMesh, {});
    return std::move(FMeshes);
  }

 private:
  // Throws the error described by pattern; its first "{}" is the source's name.
  [[noreturn]] void Fail(std::string_view pattern, std::initializer_list<std::string_view> args) const {
    // The views in args may point at temporaries of the caller; they live until the call's full
    // expression ends, long enough to format the message.
    std::vector<std::string_view> all{FName};
    all.insert(all.end(), args.begin(), args.end());
    throw vorlix::EParseError(FormatMessage(pattern, all), 0);
  }

  // Little-endian: the bytes 0x10 0x41 give 0x4110. There is no bounds check here, so callers must
  // know that both bytes lie inside a checked chunk.
  std::uint16_t U16(std::size_t at) const { return static_cast<std::uint16_t>(FData[at] | FData[at + 1] << 8); }
  std::uint32_t U32(std::size_t at) const {
    return static_cast<std::uint32_t>(U16(at)) | static_cast<std::uint32_t>(U16(at + 2)) << 16;
  }
  // Reinterprets the bit pattern instead of converting the number, so NaN and infinity can come
  // out; ParseVertices rejects them.
  float F32(std::size_t at) const { return std::bit_cast<float>(U32(at)); }

  TChunk ReadChunkHeader(std::size_t at, std::size_t parentEnd, const std::string& parentName) const {
    // Needs at <= parentEnd, or the unsigned difference wraps; the loop in ForEachChunk guarantees
    // it.
    const std::size_t left = parentEnd - at;
    if (left < kChunkHeaderSize) {
      Fail(STruncatedHeader, {std::to_string(at), std::to_string(left), parentName});
    }
    const std::uint16_t id = U16(at);
    const std::uint32_t length = U32(at + 2);
    // A length of 0 would also leave ForEachChunk at the same offset forever.
    if (length < kChunkHeaderSize) {
      Fail(SBadChunkLength, {HexId(id), std::to_string(at), std::to_string(length)});
    }
    // Comparing with the bytes left, not with a computed end, keeps the child within its parent
    // and avoids an overflowing sum.
    if (length > left) {
      Fail(SChunkTooLong, {HexId(id), std::to_string(at), std::to_string(length), std::to_string(left), parentName});
    }
    return TChunk{id, at, at + kChunkHeaderSize, at + length};
  }

  // Calls visit for each sub-chunk of parent from byte `from` (its data start by default).
  template <class Visit>
  void ForEachChunk(const TChunk& parent, Visit visit, std::optional<std::size_t> from = {}) const {
    const std::string parentName = "chunk " + HexId(parent.id);
    // Since chunk.end never passes parent.end, the loop stops exactly there. One to five stray
    // bytes at the end are a truncated header, not padding.
    for (std::size_t at = from.value_or(parent.dataBegin); at < parent.end;) {
      const TChunk chunk = ReadChunkHeader(at, parent.end, parentName);
      visit(chunk);
      at = chunk.end;
    }
  }

  void ParseNamedObject(const TChunk& object) {
    std::size_t nameEnd = object.dataBegin;
    while (nameEnd < object.end && FData[nameEnd] != 0) ++nameEnd;
    // Without this check the sub-chunks, which start one byte after the terminating zero, would be
    // sought beyond the object.
    if (nameEnd == object.end) Fail(SUnterminatedName, {std::to_string(object.offset)});
    // The mesh gets the full name; the shortened one serves messages only.
    const std::string fullName(FData.begin() + object.dataBegin, FData.begin() + nameEnd);
    const std::string name = ShownName(fullName);

    // The hidden chunk may follow the mesh, so the decision waits until all sub-chunks are read.
    bool hidden = false;
    std::optional<TRawMesh> mesh;
    ForEachChunk(
        object,
        [&](const TChunk& chunk) {
          if (chunk.id == kObjectHiddenChunk) hidden = true;
          if (chunk.id == kTriangleMeshChunk) {
            if (mesh) Fail(SDuplicateChunk, {name, HexId(chunk.id)});
            mesh = ParseTriangleMesh(chunk, name);
          }
        },
        nameEnd + 1);
    if (!mesh) return;
    // Runs after both lists are in, because a face list may precede its vertex list. Hidden meshes
    // are checked too: a bad index in one fails the file.
    CheckFaceIndices(*mesh, name);
    if (!hidden && mesh->vertices && mesh->vertices->size() >= 3) AddMeshObject(std::move(*mesh), fullName);
  }

  TRawMesh ParseTriangleMesh(const TChunk& trimesh, const std::string& name) const {
    TRawMesh mesh;
    ForEachChunk(trimesh, [&](const TChunk& chunk) {
      if (chunk.id == kVertexListChunk) {
        if (mesh.vertices) Fail(SDuplicateChunk, {name, HexId(chunk.id)});
        mesh.vertices = ParseVertices(chunk, name);
      } else if (chunk.id == kFaceListChunk) {
        if (mesh.faces) Fail(SDuplicateChunk, {name, HexId(chunk.id)});
        // Takes the whole mesh because the smoothing groups are nested in the face list and are
        // stored along with it.
        ParseFaces(chunk, name, mesh);
      }
    });
    return mesh;
  }

  // Reads the 16-bit count at the start of chunk and checks that count entries of entrySize
  // bytes follow within the chunk, before anything is allocated for them.
  std::size_t CheckedCount(const TChunk& chunk, std::size_t entrySize, const std::string& name) const {
    const std::size_t dataSize = chunk.end - chunk.dataBegin;
    // Must come first: with fewer than 2 bytes, dataSize - 2 would wrap to a huge number.
    if (dataSize < 2) Fail(SMissingCount, {HexId(chunk.id), name});
    const std::size_t count = U16(chunk.dataBegin);
    // The count is at most 65535, so the product cannot overflow. With 26 bytes of data, 2
    // vertices need 24 of the 24 left and pass; 3 need 36 and fail.
    if (count * entrySize > dataSize - 2) {
      Fail(SCountBeyondData, {HexId(chunk.id), name, std::to_string(count), std::to_string(dataSize - 2)});
    }
    return count;
  }

  std::vector<glm::vec3> ParseVertices(const TChunk& chunk, const std::string& name) const {
    const std::size_t count = CheckedCount(chunk, kVertexSize, name);
    std::vector<glm::vec3> vertices(count);
    for (std::size_t i = 0; i < count; ++i) {
      // Skips the 2-byte count, so vertex 1 starts 14 bytes into the data.
      const std::size_t at = chunk.dataBegin + 2 + i * kVertexSize;
      vertices[i] = glm::vec3(F32(at), F32(at + 4), F32(at + 8));
      if (!std::isfinite(vertices[i].x) || !std::isfinite(vertices[i].y) || !std::isfinite(vertices[i].z)) {
        Fail(SNonFiniteVertex, {std::to_string(i), name});
      }
    }
    return vertices;
  }

  void ParseFaces(const TChunk& chunk, const std::string& name, TRawMesh& mesh) const {
    const std::size_t count = CheckedCount(chunk, kFaceSize, name);
    std::vector<glm::uvec3> faces(count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = chunk.dataBegin + 2 + i * kFaceSize;
      faces[i] = glm::uvec3(U16(at), U16(at + 2), U16(at + 4));  // the flags word is not needed
    }
    // Two faces put the first sub-chunk at byte 18 of the data. Bytes left after the faces must
    // therefore form valid chunks, while bytes left after a vertex list are ignored.
    const std::size_t subChunksBegin = chunk.dataBegin + 2 + count * kFaceSize;
    ForEachChunk(
        chunk,
        [&](const TChunk& sub) {
          if (sub.id != kSmoothingGroupChunk) return;
          if (mesh.smoothingGroups) Fail(SDuplicateChunk, {name, HexId(sub.id)});
          mesh.smoothingGroups = ParseSmoothingGroups(sub, count, name);
        },
        subChunksBegin);
    mesh.faces = std::move(faces);
  }

  // One 32-bit mask per face of the enclosing face list, without a count of its own.
  std::vector<std::uint32_t> ParseSmoothingGroups(const TChunk& chunk, std::size_t faceCount,
                                                  const std::string& name) const {
    const std::size_t dataSize = chunk.end - chunk.dataBegin;
    // Bytes beyond the last mask are ignored; too few are an error, as U32 does not check its
    // range.
    if (faceCount * 4 > dataSize) {
      Fail(SCountBeyondData, {HexId(chunk.id), name, std::to_string(faceCount), std::to_string(dataSize)});
    }
    std::vector<std::uint32_t> groups(faceCount);
    for (std::size_t i = 0; i < faceCount; ++i) groups[i] = U32(chunk.dataBegin + 4 * i);
    return groups;
  }

  void CheckFaceIndices(const TRawMesh& mesh, const std::string& name) const {
    if (!mesh.faces) return;
    // Without a vertex list the limit is 0, so even one face fails, while an empty face list
    // passes.
    const std::size_t vertexCount = mesh.vertices ? mesh.vertices->size() : 0;
    for (std::size_t f = 0; f < mesh.faces->size(); ++f) {
      for (int j = 0; j < 3; ++j) {
        const std::uint32_t index = (*mesh.faces)[f][j];
        if (index >= vertexCount) {
          Fail(SFaceIndexOutOfRange, {std::to_string(f), name, std::to_string(index), std::to_string(vertexCount)});
        }
      }
    }
  }

  // Requires raw.vertices to be set, which ParseNamedObject tests before the call. The lists are
  // moved, not copied.
  void AddMeshObject(TRawMesh raw, const std::string& name) {
    TMeshObject& mesh = FMeshes.emplace_back();
    mesh.SetName(name);
    mesh.Vertices() = std::move(*raw.vertices);
    // Comes before the default groups are made, because their number is taken from mesh.Faces().
    // Groups read from the file match it already: ParseSmoothingGroups returns one per face.
    if (raw.faces) mesh.Faces() = std::move(*raw.faces);
    // Without smoothing groups every face is shaded flat, as 3D Studio draws such a mesh.
    const auto groups = raw.smoothingGroups.value_or(std::vector<std::uint32_t>(mesh.Faces().size(), 0));
    BuildSmoothingNormals(mesh, groups);
  }

  std::span<const std::uint8_t> FData;
  const std::string& FName;
  TMeshObjectList FMeshes;
};

}  // namespace

// The parser is a temporary, so its references to data and sourceName end with this call.
TMeshObjectList Read3DSMeshes(std::span<const std::uint8_t> data, const std::string& sourceName) {
  return T3DSParser(data, sourceName).Parse();
}

TMeshObjectList Read3DSFile(const std::string& path) {
  const TMeshFileBytes bytes = ReadMeshFileBytes(path, kMax3DSFileSize, "3DS mesh");
  return Read3DSMeshes(*bytes, path);
}
