#include "render/GroundGrid.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

float GroundGridFade(const TGroundGridStyle& style, float distance) {
  if (distance <= style.fadeStart) return 1;
  if (distance >= style.fadeEnd) return 0;
  return (style.fadeEnd - distance) / (style.fadeEnd - style.fadeStart);
}

// Each line is a strip with a vertex every spacing units, so that the per-vertex fade follows the
// distance along it: a strip of two vertices would fade straight across the eye's neighbourhood.
void DrawGroundGrid(const glm::vec3& eye, const TGroundGridStyle& style) {
  const int half = static_cast<int>(std::floor(style.halfExtent / style.spacing));
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // The lines are see-through; they must not hide what is drawn after them (the collider overlay).
  glDepthMask(GL_FALSE);
  // Measured on Mesa's software rasteriser with four samples: lines one or two pixels wide showed
  // about a tenth of their colour; three pixels show in full.
  for (const bool major : {false, true}) {
    const float strength = major ? 0.8f : 0.4f;
    glLineWidth(major ? 4.0f : 3.0f);
    for (int i = -half; i <= half; ++i) {
      if ((i % style.majorEvery == 0) != major) continue;
      const float across = static_cast<float>(i) * style.spacing;
      for (const bool alongX : {true, false}) {
        glBegin(GL_LINE_STRIP);
        for (int j = -half; j <= half; ++j) {
          const float along = static_cast<float>(j) * style.spacing;
          const glm::vec3 p = alongX ? glm::vec3(along, style.lift, across) : glm::vec3(across, style.lift, along);
          glColor4f(0.0f, 0.0f, 0.0f, strength * GroundGridFade(style, glm::distance(p, eye)));
          glVertex3f(p.x, p.y, p.z);
        }
        glEnd();
      }
    }
  }
  glPopAttrib();
}
