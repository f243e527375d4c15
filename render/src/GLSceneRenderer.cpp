#include "render/GLSceneRenderer.h"

#include <algorithm>
#include <cmath>

#include <GL/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "ObjectDrawing.h"
#include "SceneLights.h"
#include "SceneTraversal.h"
#include "render/GLErrors.h"

namespace {

void ClearBackground(const TGLRenderView& view) {
  const glm::vec4& c = view.BackgroundColor;
  glViewport(0, 0, static_cast<GLsizei>(std::lround(view.Width * view.DevicePixelRatio)),
             static_cast<GLsizei>(std::lround(view.Height * view.DevicePixelRatio)));
  glDisable(GL_SCISSOR_TEST);
  glClearColor(c.r, c.g, c.b, c.a);
  glClearDepth(1.0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Everything the drawing relies on is set here, since the context may carry state left by others.
void SetUpFixedFunctionState() {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_COLOR_MATERIAL);
  glEnable(GL_LIGHTING);
  // Objects may be scaled; normals must still have unit length for lighting.
  glEnable(GL_NORMALIZE);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
  glShadeModel(GL_SMOOTH);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void LoadCameraMatrices(const glm::mat4& projection, const glm::mat4& view) {
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(glm::value_ptr(projection));
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(glm::value_ptr(view));
}

void DrawItems(const std::vector<TDrawItem>& items, const glm::mat4& view) {
  for (const TDrawItem& item : items) {
    glLoadMatrixf(glm::value_ptr(view * item.Absolute));
    DrawObject(*item.Object);
  }
}

// Blended objects show what lies behind them only when that is drawn first: the farthest first.
void SortFarthestFirst(std::vector<TDrawItem>& items, const glm::mat4& view) {
  const auto eyeDepth = [&view](const TDrawItem& item) { return (view * item.Absolute[3]).z; };
  std::stable_sort(items.begin(), items.end(),
                   [&](const TDrawItem& a, const TDrawItem& b) { return eyeDepth(a) < eyeDepth(b); });
}

void DrawBlended(std::vector<TDrawItem>& items, const glm::mat4& view) {
  if (items.empty()) return;
  SortFarthestFirst(items, view);
  glEnable(GL_BLEND);
  // Tested against the opaque depth, but not hiding each other or their own back faces.
  glDepthMask(GL_FALSE);
  // The picture stays opaque: blended alpha would let the window behind the view show through.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  DrawItems(items, view);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace

void RenderScene(const TGLBaseSceneObject& root, const TGLCamera& camera, const TGLRenderView& view) {
  ClearBackground(view);
  if (view.Width <= 0 || view.Height <= 0) return;

  const glm::mat4 projection = camera.ProjectionMatrix(static_cast<float>(view.Width), static_cast<float>(view.Height));
  const glm::mat4 viewMatrix = camera.ViewMatrix();
  TSceneContents contents = CollectSceneContents(root);

  SetUpFixedFunctionState();
  LoadCameraMatrices(projection, viewMatrix);
  SetUpLights(contents.Lights, viewMatrix);
  DrawItems(contents.Opaque, viewMatrix);
  DrawBlended(contents.Blended, viewMatrix);
  LoadCameraMatrices(projection, viewMatrix);
  CheckGLErrorsInDebug("drawing the scene");
}

void RenderBackground(const TGLRenderView& view) {
  ClearBackground(view);
  LoadCameraMatrices(glm::mat4(1.0f), glm::mat4(1.0f));
}
