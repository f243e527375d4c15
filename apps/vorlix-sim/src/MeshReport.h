#pragma once
// What `vorlix-sim mesh` says of a hull mesh file: its mesh objects, and the collision hull the
// test robot would build from it.
#include <string>

// One line of JSON for the file: {"file", "mesh_objects": [...], "hull": {...}} or {"file", "error"}.
// ok is set to whether the file could be read and a hull built.
std::string MeshReport(const std::string& path, bool& ok);
