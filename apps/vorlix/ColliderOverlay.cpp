#include "ColliderOverlay.h"

#include <GL/gl.h>

#include "OutlineSegments.h"
#include "physics/Newton.h"

namespace {

// The collider outlines lie on the very surfaces they outline, where a line's depth and its
// face's depth are interpolated differently: at equal depth a quarter of the ball's outline sinks
// into the ball. The overlay is drawn with eye space scaled about the eye by this factor: each
// vertex keeps its pixel (the perspective division cancels the scale) and comes nearer by a fixed
// fraction of its distance, as a pixel's footprint grows with distance. On the start view with
// 4x multisampling, every outline on a surface facing the camera shows from 0.998 to 0.98, while
// outlines behind the ball, the wheels or the ground's top stay hidden; from about 0.95, lines
// behind the robot's thin parts show through.
constexpr float kOverlayPull = 0.995f;

// The overlay's batch of segments; kept between frames for its memory.
TOutlineSegments GSegments;

}  // namespace

void DrawColliderOverlay(const std::function<void(void* segments)>& drawColliders) {
  glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT);
  glDisable(GL_LIGHTING);
  const GLfloat white[] = {1.0f, 1.0f, 1.0f, 1.0f};
  glColor4fv(white);
  // The view left its view matrix in GL_MODELVIEW, the current matrix mode.
  GLfloat view[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, view);
  glPushMatrix();
  glLoadIdentity();
  glScalef(kOverlayPull, kOverlayPull, kOverlayPull);
  glMultMatrixf(view);
  GSegments.Clear();
  drawColliders(&GSegments);
  const auto& segments = GSegments.Unique();
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, segments.data());
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(2 * segments.size()));
  glPopClientAttrib();
  glPopMatrix();
  glPopAttrib();
}

void DrawBodyCollision(NewtonBody* body, void* segments) {
  NewtonBodyForEachPolygonDo(body, DrawCollisionPolygon, segments);
}

void DrawCollisionPolygon(NewtonBody*, int vertexCount, const float* faceVertices, void* segments) {
  auto& batch = *static_cast<TOutlineSegments*>(segments);
  EmitPolygonOutline(vertexCount, faceVertices,
                     [&batch](const glm::vec3& from, const glm::vec3& to) { batch.Add(from, to); });
}
