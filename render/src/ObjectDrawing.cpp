/*
 * Sends one object's material and mesh, or its axes, to OpenGL. DrawObject sets the fixed-function
 * material first and then replays the mesh, so the list is drawn with the state just set. Only the
 * blend factors are chosen here: GL_BLEND itself stays as the caller left it.
 */
#include "ObjectDrawing.h"

#include <algorithm>

#include <GL/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "SceneTraversal.h"
#include "scene/GLCustomSceneObject.h"
#include "scene/GLObjects.h"

namespace {

constexpr float kMaxShininess = 128.0f;  // OpenGL's limit for GL_SHININESS

void ApplyMaterial(const TGLMaterial& material) {
  const TGLFaceProperties& front = material.FrontProperties();
  // Two-sided lighting is off, so the front settings light the back faces too.
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, glm::value_ptr(front.Ambient().Color()));
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, glm::value_ptr(front.Diffuse().Color()));
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, glm::value_ptr(front.Specular().Color()));
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, glm::value_ptr(front.Emission().Color()));
  // OpenGL rejects a value outside 0 to 128 with GL_INVALID_VALUE, so a shininess of 500 is sent
  // as 128.
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(front.Shininess(), 0.0f, kMaxShininess));
  switch (material.BlendingMode()) {
    case bmOpaque:
      break;
    case bmTransparency:
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case bmAdditive:
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      break;
  }
}

void DrawAxisLines(float size) {
  glDisable(GL_LIGHTING);
  glBegin(GL_LINES);
  glColor3f(1, 0, 0);
  glVertex3f(0, 0, 0);
  glVertex3f(size, 0, 0);
  glColor3f(0, 1, 0);
  glVertex3f(0, 0, 0);
  glVertex3f(0, size, 0);
  glColor3f(0, 0, 1);
  glVertex3f(0, 0, 0);
  glVertex3f(0, 0, size);
  glEnd();
  // Switched on, not restored to an earlier state; the current colour stays blue.
  glEnable(GL_LIGHTING);
}

}  // namespace

void DrawObject(const TGLBaseSceneObject& object, TMeshLists& meshes) {
  if (!DrawsASurface(object)) return;
  // The cast relies on the check above: every kind that DrawsASurface accepts must derive from
  // TGLCustomSceneObject.
  ApplyMaterial(static_cast<const TGLCustomSceneObject&>(object).Material());
  meshes.Draw(object);
}

void DrawAxes(const TGLBaseSceneObject& object) {
  if (object.Kind() != okDummyCube) return;
  const auto& dummy = static_cast<const TGLDummyCube&>(object);
  if (dummy.ShowAxes()) DrawAxisLines(dummy.CubeSize());
}
