#pragma once
// The collider overlay: opaque white outlines of every polygon of every body's collision shape,
// drawn over the view's picture. The engine's callbacks turn each polygon into its closed outline;
// the overlay draws every edge once in one batch of lines.
#include <functional>

#include <glm/vec3.hpp>

struct NewtonBody;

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

// Draws the outlines that drawColliders(segments) emits (through DrawBodyCollision, with the
// overlay's batch as segments), each edge once, as one
// opaque white batch of lines over the picture, unlit, pulled a little toward the eye so that outlines show on
// their own surfaces. Needs the camera's matrices loaded, GL_MODELVIEW current; leaves the
// enable, polygon and current-colour state and both matrices as it found them.
void DrawColliderOverlay(const std::function<void(void* segments)>& drawColliders);

// Handed to NewtonWorldForEachBodyDo while DrawColliderOverlay collects the outlines; segments is
// the overlay's batch.
void DrawBodyCollision(NewtonBody* body, void* segments);
// Handed to NewtonBodyForEachPolygonDo: adds the polygon's outline to segments, the overlay's
// batch. body is not used.
void DrawCollisionPolygon(NewtonBody* body, int vertexCount, const float* faceVertices, void* segments);
