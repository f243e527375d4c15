#pragma once
// The collider overlay: opaque white outlines of every polygon of every body's collision shape,
// drawn over the view's picture. The engine's callbacks turn each polygon into its closed outline
// in the current GL_LINES batch.
#include <functional>
#include <vector>

#include <glm/vec3.hpp>

struct NewtonBody;

// Emits the closed outline of a polygon of vertexCount vertices (x, y, z floats each) as line
// segments, one vertex pair per segment: from the last vertex to the first, then each vertex to
// the next. emit(x, y, z) takes one vertex; nothing is emitted for 0 vertices.
template <class EmitVertex>
void EmitPolygonOutline(int vertexCount, const float* faceVertices, EmitVertex&& emit) {
  if (vertexCount <= 0) return;
  std::vector<glm::vec3> vertices(vertexCount);
  for (int i = 0; i < vertexCount; ++i)
    vertices[i] = glm::vec3(faceVertices[3 * i], faceVertices[3 * i + 1], faceVertices[3 * i + 2]);
  glm::vec3 previous = vertices.back();
  for (const glm::vec3& vertex : vertices) {
    emit(previous.x, previous.y, previous.z);
    emit(vertex.x, vertex.y, vertex.z);
    previous = vertex;
  }
}

// Draws the lines that drawColliders emits (through DrawBodyCollision) as one opaque white
// GL_LINES batch over the picture, unlit, pulled a little toward the eye so that outlines show on
// their own surfaces. Needs the camera's matrices loaded, GL_MODELVIEW current; leaves the
// enable, polygon and current-colour state and both matrices as it found them.
void DrawColliderOverlay(const std::function<void()>& drawColliders);

// Handed to NewtonWorldForEachBodyDo inside a glBegin(GL_LINES) ... glEnd batch.
void DrawBodyCollision(NewtonBody* body);
// Handed to NewtonBodyForEachPolygonDo: the polygon's outline with glVertex3f. body is not used.
void DrawCollisionPolygon(NewtonBody* body, int vertexCount, const float* faceVertices);
