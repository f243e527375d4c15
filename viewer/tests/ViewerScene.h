#pragma once
// A small scene for the view tests: a camera 20 in front of its target at the origin, looking
// along -Z, and a 2 x 2 x 2 cube that shines red by its own emission (no lights needed).
#include "scene/GLObjects.h"
#include "scene/GLScene.h"

class TViewerScene {
 public:
  TViewerScene() {
    target = scene.Objects().AddNewChild<TGLDummyCube>();
    cube = scene.Objects().AddNewChild<TGLCube>();
    cube->SetCubeWidth(2);
    cube->SetCubeHeight(2);
    cube->SetCubeDepth(2);
    TGLFaceProperties& front = cube->Material().FrontProperties();
    front.Ambient().SetColor(glm::vec4(0, 0, 0, 1));
    front.Diffuse().SetColor(glm::vec4(0, 0, 0, 1));
    front.Emission().SetColor(glm::vec4(1, 0, 0, 1));
    camera = scene.Objects().AddNewChild<TGLCamera>();
    camera->SetPosition({0, 0, 20});
    camera->SetTargetObject(target);
    camera->SetDepthOfView(1000);
  }

  TGLScene scene;
  TGLDummyCube* target;
  TGLCube* cube;
  TGLCamera* camera;
};
