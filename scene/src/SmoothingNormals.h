#pragma once
#include <cstdint>
#include <vector>

#include "scene/GLMeshObject.h"

// Gives mesh one normal per vertex from its faces and their smoothing groups (one bit mask per
// face, as in 3DS files; faces whose masks share a bit are shaded smoothly across a common
// vertex, a face with mask 0 is shaded flat). Where the faces around a vertex fall into several
// groups, the first group keeps the vertex and each further group gets a copy appended at the
// end of the vertex list; faces are renumbered to the copies. The original vertices keep their
// places. Expects every face index < vertex count and one mask per face.
void BuildSmoothingNormals(TMeshObject& mesh, const std::vector<std::uint32_t>& smoothingGroups);
