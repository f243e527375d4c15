// Writes the test robot's hull mesh: make_robot_hull [output path, default robot3.3ds].
#include <cstdio>
#include <fstream>
#include <iostream>

#include "tools/RobotHull.h"

int main(int argc, char** argv) {
  if (argc > 2) {
    std::cerr << "usage: make_robot_hull [output.3ds]\n";
    return 2;
  }
  const char* path = argc == 2 ? argv[1] : "robot3.3ds";
  const std::vector<std::uint8_t> bytes = MakeRobotHull3DS();
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) {
    std::cerr << "make_robot_hull: cannot write " << path << "\n";
    return 1;
  }
  std::cout << "wrote " << path << " (" << bytes.size() << " bytes)\n";
  return 0;
}
