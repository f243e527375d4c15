#pragma once
// Walks the scene tree once per frame and sorts what it finds into what the renderer draws.
#include <vector>

#include <glm/mat4x4.hpp>

#include "scene/GLBaseSceneObject.h"
#include "scene/GLLightSource.h"

struct TDrawItem {
  const TGLBaseSceneObject* object;
  glm::mat4 absolute;
};

struct TLightItem {
  const TGLLightSource* light;
  // The light's position and spot direction are given in this frame.
  glm::mat4 parentAbsolute;
};

struct TSceneContents {
  std::vector<TDrawItem> opaque;
  std::vector<TDrawItem> blended;  // in tree order; the renderer sorts them by depth
  std::vector<TDrawItem> axes;     // dummy cubes that show their axes, in tree order
  std::vector<TLightItem> lights;  // in tree order
};

// True for the objects that draw a lit surface of their own (primitives and free forms); dummy
// cubes, lights and cameras draw none.
bool DrawsASurface(const TGLBaseSceneObject& object);

// Everything visible under root (root included) that draws something, with absolute matrices.
// A hidden object hides its whole subtree, lights included.
TSceneContents CollectSceneContents(const TGLBaseSceneObject& root);
