/*
 * Draws the distinct outline segments as unlit white lines, under a view matrix pulled toward the
 * eye, and then puts back the matrix, attributes and array state it changed.
 */
#include "render/OutlineOverlay.h"

#include <GL/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "render/EyeSpacePull.h"

void DrawOutlineOverlay(TOutlineSegments& segments) {
  const auto& unique = segments.Unique();
  glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT);
  glDisable(GL_LIGHTING);
  const GLfloat white[] = {1.0f, 1.0f, 1.0f, 1.0f};
  glColor4fv(white);
  // The view matrix is in GL_MODELVIEW, the current matrix mode.
  glm::mat4 view;
  glGetFloatv(GL_MODELVIEW_MATRIX, glm::value_ptr(view));
  glPushMatrix();
  glLoadMatrixf(glm::value_ptr(PulledTowardEye(view)));
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, unique.data());
  // Two vertices per segment: 3 segments draw 6.
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(2 * unique.size()));
  glPopClientAttrib();
  glPopMatrix();
  glPopAttrib();
}
