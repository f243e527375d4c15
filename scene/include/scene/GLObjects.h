#pragma once
// Basic primitives: the cube, the sphere and the dummy cube (a grouping node). Each is centred
// on its local origin.
#include "scene/GLBaseSceneObject.h"
#include "scene/GLCustomSceneObject.h"

// A box with its edges along the local axes.
class TGLCube : public TGLCustomSceneObject {
 public:
  TGLObjectKind Kind() const override { return okCube; }

  // Extent along local X.
  float CubeWidth() const { return FCubeWidth; }
  void SetCubeWidth(float width) { FCubeWidth = width; }
  // Extent along local Y.
  float CubeHeight() const { return FCubeHeight; }
  void SetCubeHeight(float height) { FCubeHeight = height; }
  // Extent along local Z.
  float CubeDepth() const { return FCubeDepth; }
  void SetCubeDepth(float depth) { FCubeDepth = depth; }

 private:
  float FCubeWidth = 1.0f;
  float FCubeHeight = 1.0f;
  float FCubeDepth = 1.0f;
};

class TGLSphere : public TGLCustomSceneObject {
 public:
  TGLObjectKind Kind() const override { return okSphere; }

  float Radius() const { return FRadius; }
  void SetRadius(float radius) { FRadius = radius; }
  // Tessellation: segments around the local Y axis and from pole to pole.
  int Slices() const { return FSlices; }
  void SetSlices(int slices) { FSlices = slices; }
  int Stacks() const { return FStacks; }
  void SetStacks(int stacks) { FStacks = stacks; }

 private:
  float FRadius = 0.5f;
  int FSlices = 16;
  int FStacks = 16;
};

// Groups its children. Draws nothing but, with ShowAxes, its three coordinate axes.
class TGLDummyCube : public TGLBaseSceneObject {
 public:
  TGLObjectKind Kind() const override { return okDummyCube; }

  float CubeSize() const { return FCubeSize; }
  void SetCubeSize(float size) { FCubeSize = size; }
  bool ShowAxes() const { return FShowAxes; }
  void SetShowAxes(bool show) { FShowAxes = show; }

 private:
  float FCubeSize = 1.0f;
  bool FShowAxes = false;
};
