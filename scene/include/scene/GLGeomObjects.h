#pragma once
// Round primitives: the cylinder, the torus and the arrow line.
#include "scene/GLCustomSceneObject.h"

// Stands along its local Y axis, centred on its origin: the bottom cap at y = -Height/2 with
// BottomRadius, the top cap at y = +Height/2 with TopRadius.
class TGLCylinder : public TGLCustomSceneObject {
 public:
  TGLObjectKind Kind() const override { return okCylinder; }

  float TopRadius() const { return FTopRadius; }
  void SetTopRadius(float radius) { FTopRadius = radius; }
  float BottomRadius() const { return FBottomRadius; }
  void SetBottomRadius(float radius) { FBottomRadius = radius; }
  float Height() const { return FHeight; }
  void SetHeight(float height) { FHeight = height; }
  // Tessellation: segments around the axis and along it.
  int Slices() const { return FSlices; }
  void SetSlices(int slices) { FSlices = slices; }
  int Stacks() const { return FStacks; }
  void SetStacks(int stacks) { FStacks = stacks; }

 private:
  float FTopRadius = 0.5f;
  float FBottomRadius = 0.5f;
  float FHeight = 1.0f;
  int FSlices = 16;
  int FStacks = 4;
};

// A ring in the local XY plane around the local Z axis: the tube's centre line is the circle of
// MajorRadius, the tube's radius MinorRadius. A PitchAngle of 90 turns the ring around the
// parent's Y axis, so that it rings a cylinder as a tyre.
class TGLTorus : public TGLCustomSceneObject {
 public:
  TGLObjectKind Kind() const override { return okTorus; }

  float MajorRadius() const { return FMajorRadius; }
  void SetMajorRadius(float radius) { FMajorRadius = radius; }
  float MinorRadius() const { return FMinorRadius; }
  void SetMinorRadius(float radius) { FMinorRadius = radius; }
  // Tessellation: segments around the ring and around the tube.
  int Rings() const { return FRings; }
  void SetRings(int rings) { FRings = rings; }
  int Sides() const { return FSides; }
  void SetSides(int sides) { FSides = sides; }

 private:
  float FMajorRadius = 0.4f;
  float FMinorRadius = 0.1f;
  int FRings = 25;
  int FSides = 15;
};

// A shaft along the local Z axis (its direction), centred on its origin, Height long, with a
// cone-shaped head at each end whose height or radius is 0 when the end has no head. The top end
// is at z = +Height/2.
class TGLArrowLine : public TGLCustomSceneObject {
 public:
  TGLObjectKind Kind() const override { return okArrowLine; }

  float Height() const { return FHeight; }
  void SetHeight(float height) { FHeight = height; }
  float TopRadius() const { return FTopRadius; }
  void SetTopRadius(float radius) { FTopRadius = radius; }
  float BottomRadius() const { return FBottomRadius; }
  void SetBottomRadius(float radius) { FBottomRadius = radius; }
  float TopArrowHeadHeight() const { return FTopArrowHeadHeight; }
  void SetTopArrowHeadHeight(float height) { FTopArrowHeadHeight = height; }
  float TopArrowHeadRadius() const { return FTopArrowHeadRadius; }
  void SetTopArrowHeadRadius(float radius) { FTopArrowHeadRadius = radius; }
  float BottomArrowHeadHeight() const { return FBottomArrowHeadHeight; }
  void SetBottomArrowHeadHeight(float height) { FBottomArrowHeadHeight = height; }
  float BottomArrowHeadRadius() const { return FBottomArrowHeadRadius; }
  void SetBottomArrowHeadRadius(float radius) { FBottomArrowHeadRadius = radius; }
  int Slices() const { return FSlices; }
  void SetSlices(int slices) { FSlices = slices; }

 private:
  float FHeight = 1.0f;
  float FTopRadius = 0.1f;
  float FBottomRadius = 0.1f;
  float FTopArrowHeadHeight = 0.5f;
  float FTopArrowHeadRadius = 0.2f;
  float FBottomArrowHeadHeight = 0.0f;
  float FBottomArrowHeadRadius = 0.0f;
  int FSlices = 16;
};
