#pragma once
// What `vorlix-sim robot` says of a robot file (JSON or URDF): the robot as it is built from it.
#include <string>

// One line of JSON: {"file", "wheels", "casters", "hull", "masses", "centre_of_mass", "guesses"} or
// {"file", "error"}. ok is set to whether the robot could be read and built.
std::string RobotReport(const std::string& path, bool& ok);
