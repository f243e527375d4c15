/*
 * Builds the scene as a tree, one group with three solids under it, and keeps a pointer to each
 * node beside the scene that holds them. Positions are relative to the group, which is left at its
 * default place.
 */
#include "world/BenchScene.h"

#include "scene/GLGeomObjects.h"
#include "scene/GLObjects.h"

std::unique_ptr<TBenchScene> MakeBenchScene() {
  auto bench = std::make_unique<TBenchScene>();
  bench->worldOrigin = bench->scene.Objects().AddNewChild<TGLDummyCube>();
  bench->worldOrigin->SetName("GLWorldOrigin");

  bench->ground = bench->worldOrigin->AddNewChild<TGLCube>();
  bench->ground->SetName("GLGround");
  bench->ground->SetCubeWidth(500);
  bench->ground->SetCubeHeight(10);
  bench->ground->SetCubeDepth(500);
  // The position is the slab's centre, so half the height of 10 below zero puts the top face at y
  // = 0.
  bench->ground->SetPosition({0, -5, 0});
  bench->ground->Material().FrontProperties().Diffuse().SetColor({0.8f, 0.9843137f, 0.41960785f, 1});

  bench->ball = bench->worldOrigin->AddNewChild<TGLSphere>();
  bench->ball->SetName("GLSphere1");
  bench->ball->SetRadius(8);
  // The lowest point is at 10 - 8 = 2, exactly the pillar's top, so the ball starts resting on it.
  bench->ball->SetPosition({40, 10, 0});
  bench->ball->Material().FrontProperties().Diffuse().SetColor({0.372549f, 0.623529f, 0.623529f, 1});

  bench->pillar = bench->worldOrigin->AddNewChild<TGLCylinder>();
  bench->pillar->SetName("GLCylinder1");
  bench->pillar->SetTopRadius(5);
  bench->pillar->SetBottomRadius(5);
  bench->pillar->SetHeight(2);
  bench->pillar->SetSlices(36);
  bench->pillar->SetStacks(1);
  // With height 2 about y = 1, the pillar spans 0 to 2 and stands on the ground. Changing its
  // height or the ball's radius means moving the ball as well.
  bench->pillar->SetPosition({40, 1, 0});
  bench->pillar->Material().FrontProperties().Diffuse().SetColor({1, 1, 1, 1});
  return bench;
}
