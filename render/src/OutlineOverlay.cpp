/*
 * Draws the whole batch with one call straight from the caller's segments, between pushes and pops
 * that restore the GL state.
 */
#include "render/OutlineOverlay.h"

#include <GL/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "render/EyeSpacePull.h"

void DrawLineOverlay(std::span<const TOutlineSegments::TSegment> segments, const glm::vec4& colour) {
  if (segments.empty()) return;
  glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT);
  glDisable(GL_LIGHTING);
  glColor4fv(glm::value_ptr(colour));
  // The view matrix is in GL_MODELVIEW, the current matrix mode.
  glm::mat4 view;
  glGetFloatv(GL_MODELVIEW_MATRIX, glm::value_ptr(view));
  glPushMatrix();
  glLoadMatrixf(glm::value_ptr(PulledTowardEye(view)));
  // Vertex array state is client state, which glPushAttrib does not save.
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  // Stride 0 means tightly packed, so each segment reads as two consecutive vertices.
  glVertexPointer(3, GL_FLOAT, 0, segments.data());
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(2 * segments.size()));
  glPopClientAttrib();
  glPopMatrix();
  glPopAttrib();
}

void DrawOutlineOverlay(TOutlineSegments& segments) { DrawLineOverlay(segments.Unique(), glm::vec4(1.0f)); }
