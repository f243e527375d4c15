/*
 * Computes vertex normals from smoothing groups by treating each face corner as an element of a
 * disjoint set. Corners are first listed by vertex, then joined where their faces share a bit, and
 * each resulting set is given one vertex slot. Area-weighted face normals are summed per slot, and
 * only then are the faces renumbered and the sums brought to unit length. Joins happen within one
 * vertex, so a set belongs to a single vertex.
 */
#include "SmoothingNormals.h"

#include <array>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "base/Errors.h"

namespace {

constexpr std::uint32_t kNone = UINT32_MAX;

// Disjoint sets over the face corners (corner k = face k / 3, its (k % 3)-th index).
class TCornerSets {
 public:
  explicit TCornerSets(std::size_t count) : FParent(count) {
    for (std::size_t i = 0; i < count; ++i) FParent[i] = static_cast<std::uint32_t>(i);
  }
  // Finds the set's root, pointing each visited corner at its grandparent on the way, so later
  // searches take fewer steps.
  std::uint32_t Find(std::uint32_t k) {
    while (FParent[k] != k) k = FParent[k] = FParent[FParent[k]];
    return k;
  }
  void Join(std::uint32_t a, std::uint32_t b) { FParent[Find(a)] = Find(b); }

 private:
  std::vector<std::uint32_t> FParent;
};

// The corners at each vertex, in face order: corners[begin[v] .. begin[v + 1]).
struct TCornersByVertex {
  std::vector<std::uint32_t> begin;
  std::vector<std::uint32_t> corners;
};

TCornersByVertex CornersByVertex(const TMeshObject& mesh) {
  const std::size_t vertexCount = mesh.Vertices().size();
  const auto& faces = mesh.Faces();
  TCornersByVertex result{std::vector<std::uint32_t>(vertexCount + 1, 0), std::vector<std::uint32_t>(faces.size() * 3)};
  for (const glm::uvec3& face : faces) {
    // Counts go one place to the right so that the running sum below turns them into start
    // offsets. With 2 corners at vertex 0 and 1 at vertex 1, begin goes from 0, 2, 1 to 0, 2, 3.
    for (int j = 0; j < 3; ++j) ++result.begin[face[j] + 1];
  }
  for (std::size_t v = 0; v < vertexCount; ++v) result.begin[v + 1] += result.begin[v];
  // A separate write position per vertex, because begin must keep the starts for the callers.
  std::vector<std::uint32_t> fill(result.begin.begin(), result.begin.end() - 1);
  for (std::size_t f = 0; f < faces.size(); ++f) {
    for (int j = 0; j < 3; ++j) result.corners[fill[faces[f][j]]++] = static_cast<std::uint32_t>(3 * f + j);
  }
  return result;
}

// Joins the corners around each vertex whose faces share a smoothing bit. Each bit remembers the
// first corner that had it, so the work is linear in the corners, whatever the file holds.
void JoinSmoothCorners(const TCornersByVertex& byVertex, const std::vector<std::uint32_t>& smoothingGroups,
                       TCornerSets& sets) {
  for (std::size_t v = 0; v + 1 < byVertex.begin.size(); ++v) {
    std::array<std::uint32_t, 32> firstWithBit;
    firstWithBit.fill(kNone);
    for (std::uint32_t i = byVertex.begin[v]; i < byVertex.begin[v + 1]; ++i) {
      const std::uint32_t corner = byVertex.corners[i];
      // A mask of 0 has no bit to match, so its corner stays alone. Sharing carries over: with
      // masks 1, 3 and 2 the second corner joins the first by bit 0 and the third joins the second
      // by bit 1, which puts all three in one set.
      const std::uint32_t mask = smoothingGroups[corner / 3];
      for (int bit = 0; bit < 32; ++bit) {
        if (!(mask & (1u << bit))) continue;
        if (firstWithBit[bit] == kNone) {
          firstWithBit[bit] = corner;
        } else {
          sets.Join(corner, firstWithBit[bit]);
        }
      }
    }
  }
}

// Cross product of two edges: the face's normal scaled by twice its area, in double precision
// so that large coordinates cannot overflow.
glm::dvec3 AreaNormal(const TMeshObject& mesh, const glm::uvec3& face) {
  const glm::dvec3 a(mesh.Vertices()[face.x]);
  const glm::dvec3 b(mesh.Vertices()[face.y]);
  const glm::dvec3 c(mesh.Vertices()[face.z]);
  return glm::cross(b - a, c - a);
}

// Faces without area, or sums that cancel out, have length 0 and give a zero normal instead of a
// division by zero. A vertex used by no face ends up the same way.
glm::vec3 UnitOrZero(const glm::dvec3& v) {
  const double length = glm::length(v);
  return length > 0.0 && std::isfinite(length) ? glm::vec3(v / length) : glm::vec3(0.0f);
}

}  // namespace

void BuildSmoothingNormals(TMeshObject& mesh, const std::vector<std::uint32_t>& smoothingGroups) {
  auto& faces = mesh.Faces();
  auto& vertices = mesh.Vertices();
  VX_ASSERT(smoothingGroups.size() == faces.size());
  const TCornersByVertex byVertex = CornersByVertex(mesh);
  TCornerSets sets(faces.size() * 3);
  JoinSmoothCorners(byVertex, smoothingGroups, sets);

  std::vector<glm::dvec3> sums(vertices.size(), glm::dvec3(0.0));
  std::vector<std::uint32_t> slotOfSet(faces.size() * 3, kNone);
  std::vector<std::uint32_t> slotOfCorner(faces.size() * 3);
  // Fixed before the loop, since copies are appended to vertices while it runs and have no entry
  // in byVertex.
  const std::size_t originalCount = vertices.size();
  for (std::size_t v = 0; v < originalCount; ++v) {
    bool vertexTaken = false;
    for (std::uint32_t i = byVertex.begin[v]; i < byVertex.begin[v + 1]; ++i) {
      const std::uint32_t corner = byVertex.corners[i];
      std::uint32_t& slot = slotOfSet[sets.Find(corner)];
      if (slot == kNone) {
        slot = vertexTaken ? static_cast<std::uint32_t>(vertices.size()) : static_cast<std::uint32_t>(v);
        if (vertexTaken) {
          vertices.push_back(vertices[v]);
          // Keeps sums as long as vertices, so that the new slot is a valid index.
          sums.emplace_back(0.0);
        }
        vertexTaken = true;
      }
      slotOfCorner[corner] = slot;
      // The faces still hold their old indices here. The copies have equal positions, but
      // renumbering has to wait because the corner lists were built from the old indices.
      sums[slot] += AreaNormal(mesh, faces[corner / 3]);
    }
  }

  for (std::size_t f = 0; f < faces.size(); ++f) {
    faces[f] = glm::uvec3(slotOfCorner[3 * f], slotOfCorner[3 * f + 1], slotOfCorner[3 * f + 2]);
  }
  auto& normals = mesh.Normals();
  normals.resize(vertices.size());
  for (std::size_t v = 0; v < vertices.size(); ++v) normals[v] = UnitOrZero(sums[v]);
}
