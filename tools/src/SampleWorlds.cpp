#include "tools/SampleWorlds.h"

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using TJson = nlohmann::ordered_json;

// Whole numbers are written without a decimal point, as a person writing the file would.
TJson Number(double value) {
  if (value == std::floor(value) && std::abs(value) < 1e9) return static_cast<long long>(value);
  return value;
}

TJson Triple(double x, double y, double z) { return {Number(x), Number(y), Number(z)}; }

TJson Colour(double r, double g, double b) { return {{"Diffuse", {Number(r), Number(g), Number(b), 1}}}; }

// One line of JSON with a space after each separator.
std::string Inline(const TJson& value) {
  std::string text;
  if (value.is_object()) {
    for (const auto& [key, item] : value.items())
      text += (text.empty() ? "" : ", ") + TJson(key).dump() + ": " + Inline(item);
    return "{" + text + "}";
  }
  if (value.is_array()) {
    for (const TJson& item : value) text += (text.empty() ? "" : ", ") + Inline(item);
    return "[" + text + "]";
  }
  return value.dump();
}

// The file: a top-level field per line, and one line per scene object and per list entry.
std::string WorldText(const TJson& world) {
  std::string text = "{\n";
  bool first = true;
  for (const auto& [key, value] : world.items()) {
    text += first ? "" : ",\n";
    first = false;
    const TJson* list = key == "Scene" ? &value["Objects"] : value.is_array() ? &value : nullptr;
    if (!list) {
      text += "  " + TJson(key).dump() + ": " + Inline(value);
      continue;
    }
    text += key == "Scene" ? "  \"Scene\": {\"Objects\": [\n" : "  " + TJson(key).dump() + ": [\n";
    for (std::size_t i = 0; i < list->size(); ++i)
      text += "    " + Inline((*list)[i]) + (i + 1 < list->size() ? ",\n" : "\n");
    text += key == "Scene" ? "  ]}" : "  ]";
  }
  return text + "\n}\n";
}

// The stored scene's lights, word for word: every sample is lit as the bench's own world is.
std::vector<TJson> StoredLights() {
  return {
      {{"Name", "GLLightSource2"},
       {"Class", "TGLLightSource"},
       {"Position", {500, 500, -500}},
       {"SpotDirection", {-1, -1, 1}},
       {"SpotCutOff", 15},
       {"ConstAttenuation", 1}},
      {{"Name", "GLLightSource1"},
       {"Class", "TGLLightSource"},
       {"Position", {500, 500, 500}},
       {"SpotDirection", {-1, -1, -1}},
       {"SpotCutOff", 23},
       {"ConstAttenuation", 1},
       {"Ambient", {0.75, 0.75, 0.75, 1}}},
  };
}

TJson CameraTarget(double x, double z) {
  return {{"Name", "CameraTarget"}, {"Class", "TGLDummyCube"}, {"Position", Triple(x, 0, z)}};
}

TJson Camera(double x, double y, double z) {
  return {{"Name", "GLCamera1"},         {"Class", "TGLCamera"},
          {"Position", Triple(x, y, z)}, {"TargetObject", "CameraTarget"},
          {"FocalLength", 50},           {"DepthOfView", 10000}};
}

// The stored scene's library: the robot's hull is drawn in its material.
TJson MaterialLibrary() {
  return {{"Materials",
           {{{"Name", "MatRobotHull"},
             {"Diffuse", {0.5411765, 0.29411766, 1, 0.77}},
             {"BlendingMode", "bmTransparency"}}}}};
}

const TJson kStatic = {{"Static", true}};

// A box of size (w, h, d) centred at (x, y, z), turned by turn degrees about +Y.
TJson Box(const std::string& name, double w, double h, double d, double x, double y, double z, const TJson& material,
          const TJson& body = kStatic, double turn = 0) {
  TJson box = {{"Name", name},           {"Class", "TGLCube"},
               {"CubeWidth", Number(w)}, {"CubeHeight", Number(h)},
               {"CubeDepth", Number(d)}, {"Position", Triple(x, y, z)}};
  if (turn != 0) box["TurnAngle"] = Number(turn);
  box["Material"] = material;
  box["Body"] = body;
  return box;
}

// The ground slab: its top face is y = 0.
TJson Ground(double size, const TJson& material) { return Box("GLGround", size, 10, size, 0, -5, 0, material); }

TJson World(std::vector<TJson> objects, const TJson& robot, const TJson& contacts = nullptr) {
  TJson world;
  world["Scene"]["Objects"] = std::move(objects);
  world["MaterialLibrary"] = MaterialLibrary();
  world["Viewer"] = {{"Camera", "GLCamera1"}};
  if (!contacts.is_null()) world["Contacts"] = contacts;
  world["Robots"] = TJson::array({robot});
  return world;
}

// An axis-aligned rectangle of the ground plane: centre and half sizes.
struct TFootprint {
  double x, z, halfX, halfZ;
};

}  // namespace

std::string MakeMazeWorld() {
  const auto lineX = [](int column) { return -2.5 * kMazeCell + column * kMazeCell / 2; };
  const auto lineZ = [](int row) { return -2.5 * kMazeCell + row * kMazeCell / 2; };
  const auto wall = [](int row, int column) {
    return row >= 0 && row < kMazePlanSize && column >= 0 && column < kMazePlanSize && kMazePlan[row][column] == '#';
  };
  const TJson brick = Colour(0.72, 0.36, 0.26);
  const double t = kMazeWall, h = kMazeWallHeight;
  std::vector<TJson> objects = StoredLights();
  objects.push_back(CameraTarget(0, 0));
  objects.push_back(Ground(400, Colour(0.86, 0.8, 0.62)));
  int walls = 0;
  // Walls along X own the posts they run through; a wall along Z stops short of such a post, so
  // that no two boxes share a volume (and no two top faces flicker over each other).
  for (int row = 0; row < kMazePlanSize; row += 2) {
    for (int column = 0; column < kMazePlanSize; ++column) {
      if (!wall(row, column) || !wall(row, column + 1) || wall(row, column - 1)) continue;
      int end = column;
      while (wall(row, end + 1)) ++end;
      const double x0 = lineX(column) - t / 2, x1 = lineX(end) + t / 2;
      objects.push_back(Box("Wall" + std::to_string(++walls), x1 - x0, h, t, (x0 + x1) / 2, h / 2, lineZ(row), brick));
    }
  }
  const auto ownedAlongX = [&](int row, int column) {
    return row % 2 == 0 && (wall(row, column - 1) || wall(row, column + 1));
  };
  for (int column = 0; column < kMazePlanSize; column += 2) {
    for (int row = 0; row < kMazePlanSize; ++row) {
      if (!wall(row, column) || !wall(row + 1, column) || wall(row - 1, column)) continue;
      int end = row;
      while (wall(end + 1, column)) ++end;
      const double z0 = lineZ(row) + (ownedAlongX(row, column) ? t / 2 : -t / 2);
      const double z1 = lineZ(end) + (ownedAlongX(end, column) ? -t / 2 : t / 2);
      objects.push_back(
          Box("Wall" + std::to_string(++walls), t, h, z1 - z0, lineX(column), h / 2, (z0 + z1) / 2, brick));
    }
  }
  objects.push_back(Camera(60, 300, 230));
  // At the entrance (the middle row's gap on the right), facing into it.
  const TJson robot = {{"Name", "robot"}, {"Position", {155, 0, 0}}, {"TurnAngle", 0}};
  return WorldText(World(std::move(objects), robot));
}

std::string MakeCratesWorld() {
  std::vector<TJson> objects = StoredLights();
  objects.push_back(CameraTarget(-40, 0));
  objects.push_back(Ground(500, Colour(0.62, 0.62, 0.6)));
  std::vector<TFootprint> furniture;
  int statics = 0;
  const auto add = [&](TJson box) {
    furniture.push_back({box["Position"][0].get<double>(), box["Position"][2].get<double>(),
                         box["CubeWidth"].get<double>() / 2, box["CubeDepth"].get<double>() / 2});
    objects.push_back(std::move(box));
    ++statics;
  };

  // Walls 10 thick and 30 high, their inner faces at +-220; the walls along X cover the corners.
  const TJson plaster = Colour(0.86, 0.83, 0.76);
  add(Box("WallNorth", 460, 30, 10, 0, 15, 225, plaster));
  add(Box("WallSouth", 460, 30, 10, 0, 15, -225, plaster));
  add(Box("WallEast", 10, 30, 440, 225, 15, 0, plaster));
  add(Box("WallWest", 10, 30, 440, -225, 15, 0, plaster));

  const TJson concrete = Colour(0.5, 0.52, 0.56);
  for (const double x : {-150, -50, 50, 150})
    for (const double z : {-150, -50, 50, 150})
      add(Box("Pillar" + std::to_string(statics - 3), 10, 40, 10, x, 20, z, concrete));

  // Shelf units 60 long and 20 deep, 2 in front of the walls, six to a wall: four uprights at the
  // corners, outside the boards' ends, and three boards with tops at 14, 27 and 40.
  const TJson steel = Colour(0.25, 0.38, 0.62), board = Colour(0.9, 0.62, 0.2);
  int shelf = 0;
  for (const int side : {0, 1, 2, 3}) {
    for (const double along : {-165, -99, -33, 33, 99, 165}) {
      const std::string name = "Shelf" + std::to_string(++shelf);
      const bool alongX = side < 2;  // by the north and south walls
      const double across = side % 2 == 0 ? 208 : -208;
      const double cx = alongX ? along : across, cz = alongX ? across : along;
      int leg = 0;
      for (const double a : {-29, 29})
        for (const double b : {-9, 9})
          add(Box(name + "Upright" + std::to_string(++leg), 2, 40, 2, alongX ? cx + a : cx + b, 20,
                  alongX ? cz + b : cz + a, steel));
      int level = 0;
      for (const double top : {14, 27, 40})
        add(Box(name + "Board" + std::to_string(++level), alongX ? 56 : 20, 2, alongX ? 20 : 56, cx, top - 1, cz,
                board));
    }
  }

  const TJson walnut = Colour(0.45, 0.3, 0.2);
  int table = 0;
  for (const auto& [cx, cz] : {std::pair{100.0, 100.0}, std::pair{-100.0, -100.0}}) {
    const std::string name = "Table" + std::to_string(++table);
    add(Box(name + "Top", 40, 2, 24, cx, 19, cz, walnut));
    int leg = 0;
    for (const double a : {-18, 18})
      for (const double b : {-10, 10})
        add(Box(name + "Leg" + std::to_string(++leg), 2, 18, 2, cx + a, 9, cz + b, walnut));
  }
  const TJson green = Colour(0.35, 0.55, 0.35);
  add(Box("Bench1", 60, 6, 14, 100, 3, -100, green));
  add(Box("Bench2", 14, 6, 60, -100, 3, 100, green));

  // The robot's start (it reaches x -16..8, z -13.5..13.5) and the lane ahead of it down which it
  // pushes the first crate are kept free of the others.
  std::vector<TFootprint> keepClear = furniture;
  keepClear.push_back({2.5, 0, 27.5, 30});
  keepClear.push_back({-112.5, 0, 87.5, 25});

  struct TCrate {
    double x, z, w, h, d, turn;
  };
  std::vector<TCrate> crates = {{-30, 0, 10, 10, 10, 0}};
  // minstd_rand is the same generator everywhere, and only its raw output is used, so the file
  // is the same on every machine.
  std::minstd_rand random(20240611);
  const auto pick = [&random](int count) { return int(random() % std::uint32_t(count)); };
  // A crate is kept inside a circle about its centre, whatever way it is turned.
  const auto reach = [](const TCrate& crate) { return std::hypot(crate.w, crate.d) / 2; };
  while (int(crates.size()) < kCrates) {
    TCrate crate{double(pick(371) - 185), double(pick(371) - 185), double(8 + pick(3)),
                 double(8 + pick(3)),     double(8 + pick(3)),     double(15 * pick(6))};
    const double r = reach(crate) + 2;
    bool free = true;
    for (const TFootprint& f : keepClear)
      free = free && (std::abs(crate.x - f.x) > f.halfX + r || std::abs(crate.z - f.z) > f.halfZ + r);
    for (const TCrate& other : crates)
      free = free && std::hypot(crate.x - other.x, crate.z - other.z) > r + reach(other);
    if (free) crates.push_back(crate);
  }
  const TJson woods[] = {Colour(0.72, 0.52, 0.3), Colour(0.62, 0.44, 0.24), Colour(0.8, 0.62, 0.4)};
  for (std::size_t i = 0; i < crates.size(); ++i) {
    const TCrate& c = crates[i];
    const std::string number = std::to_string(i + 1);
    objects.push_back(Box("Crate" + number, c.w, c.h, c.d, c.x, c.h / 2, c.z, woods[i % 3],
                          {{"Mass", 2}, {"Group", "wood"}, {"Log", "crate" + number}}, c.turn));
  }
  objects.push_back(Camera(150, 260, 250));

  // Wood grips rubber well and slides on the concrete floor.
  const TJson contacts = TJson::array({
      {{"Groups", {"tyre", "wood"}},
       {"StaticFriction", 0.9},
       {"KineticFriction", 0.6},
       {"Elasticity", 0.1},
       {"Softness", 0.1}},
      {{"Groups", {"default", "wood"}},
       {"StaticFriction", 0.5},
       {"KineticFriction", 0.35},
       {"Elasticity", 0.1},
       {"Softness", 0.1}},
  });
  return WorldText(World(std::move(objects), {{"Name", "robot"}, {"Position", {0, 0, 0}}, {"TurnAngle", 0}}, contacts));
}
