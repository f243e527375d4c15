#pragma once
// A scene: the tree of objects under one root. Deleting the scene deletes every object in it.
#include "scene/GLBaseSceneObject.h"

class TGLScene {
 public:
  TGLScene() = default;
  TGLScene(const TGLScene&) = delete;
  TGLScene& operator=(const TGLScene&) = delete;

  // The root object; the scene owns it and everything below it.
  TGLBaseSceneObject& Objects() { return FObjects; }
  const TGLBaseSceneObject& Objects() const { return FObjects; }

 private:
  TGLBaseSceneObject FObjects;
};
