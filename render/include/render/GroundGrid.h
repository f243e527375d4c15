#pragma once
// A grid of lines on the ground's top face (the plane y = 0) that lets the eye read motion and
// heading: a line every 10 units, a stronger one every 50, fading out with the distance from the
// eye so that the far lines do not crowd into a grey band. Drawn after the scene, depth-tested
// against it, so that the robot and everything else standing on the ground hide it.
#include <glm/vec3.hpp>

struct TGroundGridStyle {
  float halfExtent = 250;  // the lines cover -halfExtent to +halfExtent in x and z: the ground slab
  float spacing = 10;
  int majorEvery = 5;     // every fifth line (every 50 units) is a strong one
  float lift = 0.05f;     // above the face, clear of its depth at the distances the camera keeps
  float fadeStart = 100;  // full strength up to this distance from the eye
  float fadeEnd = 450;    // gone from this distance on
};

// How strong a grid line is at distance from the eye: 1 up to fadeStart, 0 from fadeEnd on,
// linear between.
float GroundGridFade(const TGroundGridStyle& style, float distance);

// Draws the grid with the current context's matrices, as seen from eye (world coordinates).
// Saves and restores the state it changes.
void DrawGroundGrid(const glm::vec3& eye, const TGroundGridStyle& style = {});
