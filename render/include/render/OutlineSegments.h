#pragma once
// The line segments of a set of polygon outlines, each drawn once. Neighbouring faces of a closed
// shape share their edges, so outlining face by face gives almost every edge twice, once in each
// direction, and a software rasteriser pays for every segment it is handed.
#include <vector>

#include <glm/vec3.hpp>

// Emits the closed outline of a polygon of vertexCount vertices (x, y, z floats each) as its
// segments: from the last vertex to the first, then each vertex to the next. emit(from, to) takes
// one segment; nothing is emitted for 0 vertices.
template <class EmitSegment>
void EmitPolygonOutline(int vertexCount, const float* faceVertices, EmitSegment&& emit) {
  if (vertexCount <= 0) return;
  auto vertex = [&](int i) { return glm::vec3(faceVertices[3 * i], faceVertices[3 * i + 1], faceVertices[3 * i + 2]); };
  glm::vec3 previous = vertex(vertexCount - 1);
  for (int i = 0; i < vertexCount; ++i) {
    const glm::vec3 next = vertex(i);
    emit(previous, next);
    previous = next;
  }
}

class TOutlineSegments {
 public:
  // Two ends, laid out as the six floats of a GL_LINES vertex pair.
  struct TSegment {
    glm::vec3 from, to;
  };
  static_assert(sizeof(TSegment) == 6 * sizeof(float), "a segment is handed to GL as six packed floats");

  void Clear() { FSegments.clear(); }
  // Adds the segment from a to b; the same two points in either order make the same segment.
  void Add(const glm::vec3& a, const glm::vec3& b);
  // Drops the repeats and returns the segments left. Points compare exactly: an edge shared by
  // two faces comes from the same two vertices of the same shape.
  const std::vector<TSegment>& Unique();

 private:
  std::vector<TSegment> FSegments;
};
