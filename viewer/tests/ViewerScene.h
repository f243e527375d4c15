#pragma once
// A small scene for the view tests: a camera 20 in front of its target at the origin, looking
// along -Z, and a 2 x 2 x 2 cube that shines red by its own emission (no lights needed).
#include "scene/GLObjects.h"
#include "scene/GLScene.h"

class TViewerScene {
 public:
  TViewerScene() {
    Target = Scene.Objects().AddNewChild<TGLDummyCube>();
    Cube = Scene.Objects().AddNewChild<TGLCube>();
    Cube->SetCubeWidth(2);
    Cube->SetCubeHeight(2);
    Cube->SetCubeDepth(2);
    TGLFaceProperties& front = Cube->Material().FrontProperties();
    front.Ambient().SetColor(glm::vec4(0, 0, 0, 1));
    front.Diffuse().SetColor(glm::vec4(0, 0, 0, 1));
    front.Emission().SetColor(glm::vec4(1, 0, 0, 1));
    Camera = Scene.Objects().AddNewChild<TGLCamera>();
    Camera->SetPosition({0, 0, 20});
    Camera->SetTargetObject(Target);
    Camera->SetDepthOfView(1000);
  }

  TGLScene Scene;
  TGLDummyCube* Target;
  TGLCube* Cube;
  TGLCamera* Camera;
};
