#include "ObjectDrawing.h"

#include <algorithm>

#include <GL/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "render/PrimitiveMeshes.h"
#include "scene/GLFreeForm.h"
#include "scene/GLGeomObjects.h"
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

bool FacesStayInside(const TMeshObject& mesh) {
  const std::size_t count = mesh.Vertices().size();
  return std::all_of(mesh.Faces().begin(), mesh.Faces().end(),
                     [count](const glm::uvec3& face) { return face.x < count && face.y < count && face.z < count; });
}

void DrawMesh(const TMeshObject& mesh) {
  // OpenGL would read past the vertex array for a face that names a missing vertex; such a mesh
  // is not drawn at all.
  if (mesh.Faces().empty() || !FacesStayInside(mesh)) return;
  const bool hasNormals = mesh.Normals().size() == mesh.Vertices().size();
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(glm::vec3), mesh.Vertices().data());
  if (hasNormals) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, sizeof(glm::vec3), mesh.Normals().data());
  }
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(3 * mesh.Faces().size()), GL_UNSIGNED_INT, mesh.Faces().data());
  if (hasNormals) glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

// Red X, green Y and blue Z, each `size` long from the origin, in plain colours whatever the lights.
void DrawAxes(float size) {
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
  glEnable(GL_LIGHTING);
}

void DrawWithMaterial(const TGLCustomSceneObject& object, const TMeshObject& mesh) {
  ApplyMaterial(object.Material());
  DrawMesh(mesh);
}

}  // namespace

void DrawObject(const TGLBaseSceneObject& object) {
  switch (object.Kind()) {
    case okCube: {
      const auto& cube = static_cast<const TGLCube&>(object);
      DrawWithMaterial(cube, BuildCubeMesh(cube));
      break;
    }
    case okSphere: {
      const auto& sphere = static_cast<const TGLSphere&>(object);
      DrawWithMaterial(sphere, BuildSphereMesh(sphere));
      break;
    }
    case okCylinder: {
      const auto& cylinder = static_cast<const TGLCylinder&>(object);
      DrawWithMaterial(cylinder, BuildCylinderMesh(cylinder));
      break;
    }
    case okTorus: {
      const auto& torus = static_cast<const TGLTorus&>(object);
      DrawWithMaterial(torus, BuildTorusMesh(torus));
      break;
    }
    case okArrowLine: {
      const auto& arrow = static_cast<const TGLArrowLine&>(object);
      DrawWithMaterial(arrow, BuildArrowLineMesh(arrow));
      break;
    }
    case okFreeForm: {
      const auto& freeForm = static_cast<const TGLFreeForm&>(object);
      ApplyMaterial(freeForm.Material());
      for (const TMeshObject& mesh : freeForm.MeshObjects()) DrawMesh(mesh);
      break;
    }
    case okDummyCube: {
      const auto& dummy = static_cast<const TGLDummyCube&>(object);
      if (dummy.ShowAxes()) DrawAxes(dummy.CubeSize());
      break;
    }
    case okBaseObject:
    case okLightSource:
    case okCamera:
      break;
  }
}
