#pragma once
// Walks the scene tree once per frame and sorts what it finds into what the renderer draws.
#include <vector>

#include <glm/mat4x4.hpp>

#include "scene/GLBaseSceneObject.h"
#include "scene/GLLightSource.h"

struct TDrawItem {
  const TGLBaseSceneObject* Object;
  glm::mat4 Absolute;
};

struct TLightItem {
  const TGLLightSource* Light;
  // The light's position and spot direction are given in this frame.
  glm::mat4 ParentAbsolute;
};

struct TSceneContents {
  std::vector<TDrawItem> Opaque;
  std::vector<TDrawItem> Blended;  // in tree order; the renderer sorts them by depth
  std::vector<TLightItem> Lights;  // in tree order
};

// Everything visible under root (root included) that draws something, with absolute matrices.
// A hidden object hides its whole subtree, lights included.
TSceneContents CollectSceneContents(const TGLBaseSceneObject& root);
