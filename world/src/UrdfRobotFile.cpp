/*
 * Turns URDF text into the description of a two-wheeled differential-drive robot, failing with a
 * message that names the element at fault. Raw checks of size, nesting, tree and numbers come
 * first; urdfdom then parses the same text, and TUrdfReader works on its model. The reader poses
 * links in the base frame, picks two wheels, sorts the fixed links into chassis and casters, and
 * converts the result to the robot's frame. Its steps must run in that order, as each uses fields
 * the earlier ones filled. What it assumes or leaves out is recorded as a guess beside the
 * description.
 */
#include "world/UrdfRobotFile.h"

#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <console_bridge/console.h>
#include <urdf_parser/urdf_parser.h>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "SceneSettingValue.h"
#include "base/Errors.h"
#include "base/FileBytes.h"
#include "base/MessageFormat.h"
#include "scene/GLFreeForm.h"
#include "scene/GLScene.h"

namespace {

using TPoint = glm::dvec3;
using TMatrix = glm::dmat3;

// A pose in the base link's frame.
struct TPose {
  glm::dquat rotation{1, 0, 0, 0};
  TPoint position{0, 0, 0};
  // Rotation before translation: with a quarter turn about z and position (1, 0, 0), the point (1,
  // 0, 0) goes to (0, 1, 0) and then to (1, 1, 0).
  TPoint operator*(const TPoint& p) const { return rotation * p + position; }
  // Applies inner first, then this pose, so a chain reads from the outside in: link pose * joint
  // origin gives the child link's pose.
  TPose operator*(const TPose& inner) const { return {rotation * inner.rotation, *this * inner.position}; }
};

TPose PoseOf(const urdf::Pose& pose) {
  glm::dquat q(pose.rotation.w, pose.rotation.x, pose.rotation.y, pose.rotation.z);
  // urdfdom keeps rpy as a unit quaternion; normalising keeps an exact one exact.
  const double length = glm::length(q);
  // A zero quaternion has no direction to normalise and is left as it is, which also avoids a
  // division by 0.
  if (length > 0 && length != 1) q /= length;
  return {q, {pose.position.x, pose.position.y, pose.position.z}};
}

TPoint PointOf(const urdf::Vector3& v) { return {v.x, v.y, v.z}; }

// Does not return, and callers count on it: CheckTree uses a name right after failing on a null
// one, with no else branch.
[[noreturn]] void Fail(const std::string& where, const std::string& problem) { FailAt(where, problem); }

// Prefix that tells which element a message is about, as in: arm.urdf: link "base". Callers append
// the part concerned, such as ": inertial mass".
std::string LinkWhere(const std::string& source, const std::string& link) { return source + ": link \"" + link + "\""; }
std::string JointWhere(const std::string& source, const std::string& joint) {
  return source + ": joint \"" + joint + "\"";
}

// NaN < 0 is false, so CheckNotNegative would let NaN through without this call first; CheckAbove0
// would refuse it, but with words about its sign.
void CheckFinite(double value, const std::string& where) {
  if (!std::isfinite(value)) Fail(where, FormatMessage("must be a finite number (found {})", FigureText(value)));
}
void CheckAbove0(double value, const std::string& where) {
  CheckFinite(value, where);
  if (!(value > 0)) Fail(where, FormatMessage("must be above 0 (found {})", FigureText(value)));
}
void CheckNotNegative(double value, const std::string& where) {
  CheckFinite(value, where);
  if (value < 0) Fail(where, FormatMessage("must be 0 or more (found {})", FigureText(value)));
}
// The rotation is tested as the quaternion made from rpy, yet reported as rpy, the attribute a
// user can find in the file.
void CheckPose(const urdf::Pose& pose, const std::string& where) {
  for (double v : {pose.position.x, pose.position.y, pose.position.z}) CheckFinite(v, where + " xyz");
  for (double v : {pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.rotation.w}) CheckFinite(v, where + " rpy");
}

// urdfdom says what it refuses through console_bridge; its words are caught for the message, and
// its warnings kept off standard error (the reader lists its own guesses).
class TUrdfParserLog : public console_bridge::OutputHandler {
 public:
  // Keeps the first error and drops later ones, along with what is below error level. The text is
  // copied, so it does not depend on how long the argument lives.
  void log(const std::string& text, console_bridge::LogLevel level, const char*, int) override {
    if (level >= console_bridge::CONSOLE_BRIDGE_LOG_ERROR && FFirstError.empty()) FFirstError = text;
  }
  const std::string& FirstError() const { return FFirstError; }

 private:
  std::string FFirstError;
};

// The output handler is one setting for the whole process, so two parses at once would replace
// each other's. The lock covers parses through ParseWithUrdfdom, not other users of
// console_bridge.
std::mutex GParserMutex;

// The result is never null: a null model or an exception from urdfdom ends in Fail. The first
// logged error becomes the message, or a general phrase when none was logged.
urdf::ModelInterfaceSharedPtr ParseWithUrdfdom(const std::string& xml, const std::string& source) {
  const std::lock_guard<std::mutex> lock(GParserMutex);
  TUrdfParserLog log;
  // log lives in this stack frame, so the previous handler has to be put back before leaving, on
  // the failing path too; otherwise console_bridge would keep a dangling pointer.
  console_bridge::useOutputHandler(&log);
  urdf::ModelInterfaceSharedPtr model;
  try {
    model = urdf::parseURDF(xml);
  } catch (const std::exception& e) {
    console_bridge::restorePreviousOutputHandler();
    Fail(source, e.what());
  }
  console_bridge::restorePreviousOutputHandler();
  if (!model) Fail(source, log.FirstError().empty() ? "not a URDF robot" : log.FirstError());
  return model;
}

// Element nesting, counted without recursion before the XML reader (which recurses) sees the text.
void CheckNesting(std::string_view text, const std::string& source) {
  // depth is the number of elements open at this point. Tags are not matched by name here; a
  // mismatch is left to the XML reader.
  int depth = 0;
  size_t line = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') ++line;
    if (text[i] != '<') continue;
    // Moves i to the last character of the ending, since the loop's own ++i then steps past it. A
    // missing ending takes the rest of the text. Newlines in the skipped part are counted here
    // because the main loop does not see them.
    const auto skipTo = [&](std::string_view end) {
      const size_t found = text.find(end, i);
      const size_t stop = found == std::string_view::npos ? text.size() : found + end.size();
      line += size_t(std::count(text.begin() + std::ptrdiff_t(i), text.begin() + std::ptrdiff_t(stop), '\n'));
      i = stop - 1;
    };
    // Comments and CDATA sections are tried before the general '!' case, because their text may
    // contain '>' and '<': stopping at the first '>' would leave the rest to be read as tags.
    if (text.compare(i, 4, "<!--") == 0) {
      skipTo("-->");
    } else if (text.compare(i, 9, "<![CDATA[") == 0) {
      skipTo("]]>");
    } else if (i + 1 < text.size() && (text[i + 1] == '?' || text[i + 1] == '!')) {
      skipTo(">");
    } else if (i + 1 < text.size() && text[i + 1] == '/') {
      --depth;
    } else {
      // An opening tag: its end, past quoted attribute values, says whether it closes itself.
      char quote = 0;
      // A '>' inside quotes does not end the tag: in name="a>b" the scan goes on to the one after
      // the closing quote. A quote of the other kind inside a value is plain text.
      size_t j = i + 1;
      for (; j < text.size(); ++j) {
        if (text[j] == '\n') ++line;
        if (quote) {
          if (text[j] == quote) quote = 0;
        } else if (text[j] == '"' || text[j] == '\'') {
          quote = text[j];
        } else if (text[j] == '>') {
          break;
        }
      }
      // A slash just before the '>' means that the element closes itself. With three elements
      // open, such a tag leaves depth at 3, while a plain one makes it 4, which is then held
      // against the limit. A tag cut off by the end of the text counts as opened.
      if (j >= text.size() || text[j - 1] != '/') ++depth;
      if (depth > kDeepestUrdfNesting)
        Fail(source, FormatMessage("line {}: elements nested deeper than {}", std::to_string(line),
                                   std::to_string(kDeepestUrdfNesting)));
      i = j;
    }
  }
}

// The tree the joints make, checked on the XML itself so that each message names its element:
// every joint's links exist, no link has two parents, and one root reaches every link.
void CheckTree(const TiXmlElement& robot, const std::string& source) {
  // All links are read before the joints, so that a joint may name a link that stands later in the
  // file. The insertion itself tells a duplicate name.
  std::set<std::string> links;
  for (const TiXmlElement* link = robot.FirstChildElement("link"); link; link = link->NextSiblingElement("link")) {
    const char* name = link->Attribute("name");
    if (!name) Fail(source, FormatMessage("line {}: a link without a name", std::to_string(link->Row())));
    if (!links.insert(name).second) Fail(LinkWhere(source, name), "given twice");
  }
  if (links.size() > kMostUrdfLinks)
    Fail(source,
         FormatMessage("at most {} links (found {})", std::to_string(kMostUrdfLinks), std::to_string(links.size())));
  if (links.empty()) Fail(source, "the robot has no link");
  // Maps a child link to the joint that holds it. One entry per link is the one-parent rule, and a
  // link missing here at the end is a root.
  std::map<std::string, std::string> parentJoint;
  std::map<std::string, std::vector<std::string>> children;
  for (const TiXmlElement* joint = robot.FirstChildElement("joint"); joint;
       joint = joint->NextSiblingElement("joint")) {
    const char* name = joint->Attribute("name");
    if (!name) Fail(source, FormatMessage("line {}: a joint without a name", std::to_string(joint->Row())));
    const std::string where = JointWhere(source, name);
    std::string ends[2];
    const char* const kinds[2] = {"parent", "child"};
    for (int i = 0; i < 2; ++i) {
      const TiXmlElement* end = joint->FirstChildElement(kinds[i]);
      const char* link = end ? end->Attribute("link") : nullptr;
      if (!link) Fail(where, FormatMessage("no <{} link=\"...\">", kinds[i]));
      if (!links.count(link)) Fail(where, FormatMessage("{} link \"{}\" does not exist", kinds[i], link));
      ends[i] = link;
    }
    if (ends[0] == ends[1]) Fail(where, FormatMessage("joins link \"{}\" to itself", ends[0]));
    // Looked up before the assignment below, which would overwrite the earlier joint whose name
    // the message needs.
    if (const auto other = parentJoint.find(ends[1]); other != parentJoint.end())
      Fail(where, FormatMessage("link \"{}\" is already the child of joint \"{}\": a link has one parent, and the "
                                "joints make no loop",
                                ends[1], other->second));
    parentJoint[ends[1]] = name;
    children[ends[0]].push_back(ends[1]);
  }
  std::vector<std::string> roots;
  for (const std::string& link : links)
    if (!parentJoint.count(link)) roots.push_back(link);
  // There is at least one link here, so no root means that each has a parent, and following
  // parents through a finite set must come back to a link already met.
  if (roots.empty()) Fail(source, "every link is a joint's child: the joints make a loop, and the robot has no base");
  if (roots.size() > 1)
    Fail(source, FormatMessage("links \"{}\" and \"{}\" are both without a parent: the joints must join every link "
                               "into one tree",
                               roots[0], roots[1]));
  // From the one root, a loop among the others leaves them unreached.
  std::set<std::string> reached{roots[0]};
  // Depth-first walk with its own stack. For links A, B and C with joints from B to C and from C
  // to B, A is the sole root and the walk ends with A alone, so B is reported.
  std::vector<std::string> todo{roots[0]};
  while (!todo.empty()) {
    const std::string link = todo.back();
    todo.pop_back();
    for (const std::string& child : children[link])
      if (reached.insert(child).second) todo.push_back(child);
  }
  for (const std::string& link : links)
    if (!reached.count(link))
      Fail(LinkWhere(source, link), "not reached from the base link: the joints above it make a loop");
}

// urdfdom reads a number that is not one ("nan", "1e999", "2x") as 0 or as infinite: the numeric
// attributes of the elements it reads are checked on the XML, naming the link or joint they are in.
// Other elements (a <gazebo> or <transmission> extension) are not the reader's.
void CheckElementNumbers(const TiXmlElement& element, const std::string& where) {
  // Numeric attributes by element name. An attribute not listed, such as a mesh's filename, is
  // passed over, and so is an element not listed, though its children are still visited.
  static const std::map<std::string, std::set<std::string>> kNumeric = {
      {"mass", {"value"}},
      {"inertia", {"ixx", "ixy", "ixz", "iyy", "iyz", "izz"}},
      {"origin", {"xyz", "rpy"}},
      {"axis", {"xyz"}},
      {"limit", {"lower", "upper", "effort", "velocity"}},
      {"box", {"size"}},
      {"cylinder", {"radius", "length"}},
      {"sphere", {"radius"}},
      {"mesh", {"scale"}},
  };
  if (const auto numeric = kNumeric.find(element.ValueStr()); numeric != kNumeric.end())
    for (const TiXmlAttribute* attribute = element.FirstAttribute(); attribute; attribute = attribute->Next()) {
      if (!numeric->second.count(attribute->Name())) continue;
      const std::string text = attribute->Value();
      // Takes one number at a time: in "1 2x" strtod stops at the space after 1 and the loop goes
      // on, then it stops at x after 2, which fails. 1e999 converts to infinity and fails as not
      // finite.
      const char* at = text.c_str();
      bool any = false;
      while (true) {
        while (std::isspace(static_cast<unsigned char>(*at))) ++at;
        if (!*at) break;
        char* end = nullptr;
        const double value = std::strtod(at, &end);
        if (end == at || !std::isfinite(value) || (*end && !std::isspace(static_cast<unsigned char>(*end))))
          Fail(where, FormatMessage("line {}: <{} {}=\"{}\">: not a finite number", std::to_string(element.Row()),
                                    element.ValueStr(), attribute->Name(), text));
        any = true;
        at = end;
      }
      // An empty or blank attribute leaves the loop before a conversion, so it has to be caught
      // separately.
      if (!any)
        Fail(where, FormatMessage("line {}: <{} {}=\"\">: no number", std::to_string(element.Row()), element.ValueStr(),
                                  attribute->Name()));
    }
  // Children inherit where, so a number deep in a collision is reported under its link or joint.
  // The recursion goes no deeper than CheckNesting has allowed.
  for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
    CheckElementNumbers(*child, where);
}

// Runs after CheckTree, which has refused links and joints without a name, so the elements skipped
// here for lack of one are of other kinds.
void CheckNumbers(const TiXmlElement& robot, const std::string& source) {
  for (const TiXmlElement* child = robot.FirstChildElement(); child; child = child->NextSiblingElement()) {
    const char* name = child->Attribute("name");
    if (!name) continue;
    if (child->ValueStr() == "link") CheckElementNumbers(*child, LinkWhere(source, name));
    if (child->ValueStr() == "joint") CheckElementNumbers(*child, JointWhere(source, name));
  }
}

// Where a mesh named in the URDF is, by the rule in the header; empty when nowhere.
std::string ResolveMesh(const std::string& name, const std::string& folder,
                        const std::vector<std::string>& packagePaths, std::vector<std::string>& tried) {
  namespace fs = std::filesystem;
  // The folder is empty when the URDF's path has no directory part; the working directory then
  // stands in for it.
  const fs::path base = folder.empty() ? fs::path(".") : fs::path(folder);
  std::vector<fs::path> candidates;
  if (name.rfind("package://", 0) == 0) {
    // 10 is the length of the prefix. The rest splits at its first slash: arm/meshes/w.stl gives
    // package arm and inner path meshes/w.stl. Without a slash the whole is the package and the
    // inner path is empty.
    const std::string rest = name.substr(10);
    const size_t slash = rest.find('/');
    const std::string package = slash == std::string::npos ? rest : rest.substr(0, slash);
    const std::string inPackage = slash == std::string::npos ? "" : rest.substr(slash + 1);
    fs::path up = base;
    // Tries the URDF's folder and the three above it, without the package name. For a URDF in
    // arm/urdf, meshes/w.stl is looked for in arm/urdf and then, at i = 1, in arm.
    for (int i = 0; i < 4; ++i, up /= "..") candidates.push_back(up / inPackage);
    // Two layouts per directory: one that contains the package as a subfolder, and one that is
    // itself the package. The order of candidates decides, as the first existing file wins.
    for (const std::string& dir : packagePaths) {
      candidates.push_back(fs::path(dir) / package / inPackage);
      candidates.push_back(fs::path(dir) / inPackage);
    }
  } else if (name.rfind("file://", 0) == 0) {
    candidates.push_back(name.substr(7));
  } else if (fs::path(name).is_absolute()) {
    candidates.push_back(name);
  } else {
    candidates.push_back(base / name);
    for (const std::string& dir : packagePaths) candidates.push_back(fs::path(dir) / name);
  }
  for (const fs::path& candidate : candidates) {
    // Normalising removes the ".." steps, so a place reached in two ways is tried once and listed
    // once. tried keeps the order of the search for the caller's message.
    const std::string path = candidate.lexically_normal().string();
    if (std::find(tried.begin(), tried.end(), path) != tried.end()) continue;
    tried.push_back(path);
    // With an error code, a path that cannot be examined counts as not there and the search goes
    // on; the other overload would throw.
    std::error_code error;
    if (fs::is_regular_file(candidate, error)) return path;
  }
  return {};
}

// A mesh's vertices, every mesh object of the file, scaled.
std::vector<TPoint> MeshPoints(const urdf::Mesh& mesh, const std::string& where, const std::string& folder,
                               const std::vector<std::string>& packagePaths) {
  std::vector<std::string> tried;
  const std::string path = ResolveMesh(mesh.filename, folder, packagePaths, tried);
  if (path.empty()) {
    std::string list;
    for (const std::string& t : tried) list += (list.empty() ? "" : ", ") + t;
    Fail(where, FormatMessage("mesh \"{}\" not found (looked for {})", mesh.filename, list));
  }
  // A local scene holds the mesh during loading. The vertices are copied out, so nothing of the
  // scene is needed after the return.
  TGLScene scene;
  auto* freeForm = scene.Objects().AddNewChild<TGLFreeForm>();
  // The loader's message is kept but put behind where, so the user learns which link's mesh
  // failed.
  try {
    freeForm->LoadFromFile(path);
  } catch (const std::exception& e) {
    Fail(where, e.what());
  }
  const TPoint scale = PointOf(mesh.scale);
  // May end up empty for a file without vertices: Wheel refuses that, while DescribeChassis just
  // gets no points from the mesh.
  std::vector<TPoint> points;
  for (const TMeshObject& object : freeForm->MeshObjects())
    for (const glm::vec3& v : object.Vertices()) points.push_back(TPoint(v) * scale);
  return points;
}

// Corners per circle, 15 degrees apart. They lie on the circle, so the hull stays slightly inside
// it: midway between two corners by 1 - cos(7.5 degrees), about 0.9 percent of the radius.
constexpr int kCircleSegments = 24;

// The points whose convex hull is the collision geometry, in its own frame.
std::vector<TPoint> GeometryPoints(const urdf::Geometry& geometry, const std::string& where, const std::string& folder,
                                   const std::vector<std::string>& packagePaths) {
  std::vector<TPoint> points;
  switch (geometry.type) {
    case urdf::Geometry::BOX: {
      // Half sizes, as a URDF box is centred on its origin. Bits 0, 1 and 2 of i choose the signs
      // of x, y and z: i = 5 gives (+x, -y, +z).
      const TPoint half = PointOf(static_cast<const urdf::Box&>(geometry).dim) / 2.0;
      for (int i = 0; i < 8; ++i)
        points.emplace_back(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
      break;
    }
    case urdf::Geometry::CYLINDER: {
      const auto& cylinder = static_cast<const urdf::Cylinder&>(geometry);
      // One point on each end face per step, 48 in all, with the cylinder's axis along z.
      for (int i = 0; i < kCircleSegments; ++i) {
        const double a = 2 * M_PI * i / kCircleSegments;
        for (double z : {-cylinder.length / 2, cylinder.length / 2})
          points.emplace_back(cylinder.radius * std::cos(a), cylinder.radius * std::sin(a), z);
      }
      break;
    }
    case urdf::Geometry::SPHERE: {
      const double r = static_cast<const urdf::Sphere&>(geometry).radius;
      // Two poles and five rings of 24 make 122 points. Rings are 30 degrees apart in polar angle,
      // ring 3 being the equator; rings 0 and 6 would repeat a pole 24 times, hence the loop's
      // bounds.
      points.reserve(2 + 5 * kCircleSegments);
      points.push_back(TPoint(0, 0, r));
      points.push_back(TPoint(0, 0, -r));
      for (int ring = 1; ring < 6; ++ring) {
        const double polar = M_PI * ring / 6;
        for (int i = 0; i < kCircleSegments; ++i) {
          const double a = 2 * M_PI * i / kCircleSegments;
          points.emplace_back(r * std::sin(polar) * std::cos(a), r * std::sin(polar) * std::sin(a),
                              r * std::cos(polar));
        }
      }
      break;
    }
    case urdf::Geometry::MESH:
      points = MeshPoints(static_cast<const urdf::Mesh&>(geometry), where, folder, packagePaths);
      break;
  }
  return points;
}

// The values urdfdom takes as they come: finite, and above 0 where a body needs them.
void CheckLinkValues(const urdf::Link& link, const std::string& source) {
  const std::string where = LinkWhere(source, link.name);
  // A link without an inertial block passes: the Describe methods decide what a wheel, a caster or
  // the chassis does without one.
  if (link.inertial) {
    const urdf::Inertial& inertial = *link.inertial;
    CheckPose(inertial.origin, where + ": inertial origin");
    CheckAbove0(inertial.mass, where + ": inertial mass");
    // The diagonal moments may be 0, since a tensor that is 0 throughout is later taken as no
    // inertia given. The products of inertia below may have either sign.
    const std::pair<const char*, double> moments[] = {
        {"ixx", inertial.ixx}, {"iyy", inertial.iyy}, {"izz", inertial.izz}};
    for (const auto& [name, value] : moments) CheckNotNegative(value, where + ": inertial inertia " + name);
    for (const auto& [name, value] :
         {std::pair{"ixy", inertial.ixy}, std::pair{"ixz", inertial.ixz}, std::pair{"iyz", inertial.iyz}})
      CheckFinite(value, where + ": inertial inertia " + name);
  }
  for (size_t i = 0; i < link.collision_array.size(); ++i) {
    const urdf::Collision& collision = *link.collision_array[i];
    const std::string at = where + ": collision" + (link.collision_array.size() > 1 ? " " + std::to_string(i + 1) : "");
    CheckPose(collision.origin, at + " origin");
    // From here on the geometry is known to exist: FirstCollision, ClassifyFixed and the Describe
    // methods dereference it without a test.
    if (!collision.geometry) Fail(at, "no geometry");
    const urdf::Geometry& geometry = *collision.geometry;
    switch (geometry.type) {
      case urdf::Geometry::SPHERE:
        CheckAbove0(static_cast<const urdf::Sphere&>(geometry).radius, at + ": sphere radius");
        break;
      case urdf::Geometry::BOX: {
        const urdf::Vector3& d = static_cast<const urdf::Box&>(geometry).dim;
        for (double v : {d.x, d.y, d.z}) CheckAbove0(v, at + ": box size");
        break;
      }
      case urdf::Geometry::CYLINDER:
        CheckAbove0(static_cast<const urdf::Cylinder&>(geometry).radius, at + ": cylinder radius");
        CheckAbove0(static_cast<const urdf::Cylinder&>(geometry).length, at + ": cylinder length");
        break;
      case urdf::Geometry::MESH: {
        const urdf::Vector3& s = static_cast<const urdf::Mesh&>(geometry).scale;
        for (double v : {s.x, s.y, s.z}) CheckAbove0(v, at + ": mesh scale");
        break;
      }
    }
  }
}

// A limit of 0 passes, and DescribeMotors then takes a default. An axis of zero length passes too;
// Wheel refuses it where it matters, on a wheel's joint.
void CheckJointValues(const urdf::Joint& joint, const std::string& source) {
  const std::string where = JointWhere(source, joint.name);
  CheckPose(joint.parent_to_joint_origin_transform, where + ": origin");
  for (double v : {joint.axis.x, joint.axis.y, joint.axis.z}) CheckFinite(v, where + ": axis");
  if (joint.limits) {
    CheckNotNegative(joint.limits->velocity, where + ": limit velocity");
    CheckNotNegative(joint.limits->effort, where + ": limit effort");
  }
}

const char* JointTypeName(int type) {
  switch (type) {
    case urdf::Joint::REVOLUTE:
      return "revolute";
    case urdf::Joint::CONTINUOUS:
      return "continuous";
    case urdf::Joint::PRISMATIC:
      return "prismatic";
    case urdf::Joint::FLOATING:
      return "floating";
    case urdf::Joint::PLANAR:
      return "planar";
    case urdf::Joint::FIXED:
      return "fixed";
    default:
      return "unknown";
  }
}

// Words up to five, digits from six on. 0 reads "none", which gives FindWheels its "found none".
std::string CountWord(size_t n) {
  static const char* const kWords[] = {"none", "one", "two", "three", "four", "five"};
  return n < 6 ? kWords[n] : std::to_string(n);
}

// A symmetric matrix's eigenvalues and unit eigenvectors (vectors[k] for values[k]), by Jacobi
// rotations.
void Eigen(const TMatrix& m, glm::dvec3& values, std::array<TPoint, 3>& vectors) {
  // v starts as the identity and gathers the rotations, so its columns end as the eigenvectors. a
  // is indexed by row and column, while glm's m[j][i] takes the column first.
  double a[3][3], v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a[i][j] = m[j][i];
  // Clearing one off-diagonal element can refill the others, so sweeps repeat until the sum of
  // their squares is below an absolute threshold, or 50 times at most.
  for (int sweep = 0; sweep < 50; ++sweep) {
    if (a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2] < 1e-30) break;
    for (int p = 0; p < 2; ++p)
      for (int q = p + 1; q < 3; ++q) {
        // An element that is already 0 needs no rotation and would divide by 0 in theta.
        if (a[p][q] == 0) continue;
        // t is the tangent of the smaller angle that brings a[p][q] to 0, so a turn is at most 45
        // degrees. With 2 and 2 on the diagonal and a[p][q] = 1, theta is 0, t is 1 and c = s =
        // 0.707; the diagonal becomes 1 and 3, the eigenvalues.
        const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
        const double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        const double c = 1 / std::sqrt(t * t + 1), s = t * c;
        // a = J^T a J and v = v J, J the rotation in the (p, q) plane.
        for (int k = 0; k < 3; ++k) {
          // Both old values are read before either is written, as both results use them. The row
          // pass then works on the columns this one has updated.
          const double kp = a[k][p], kq = a[k][q];
          a[k][p] = c * kp - s * kq;
          a[k][q] = s * kp + c * kq;
        }
        for (int k = 0; k < 3; ++k) {
          const double pk = a[p][k], qk = a[q][k];
          a[p][k] = c * pk - s * qk;
          a[q][k] = s * pk + c * qk;
        }
        for (int k = 0; k < 3; ++k) {
          const double kp = v[k][p], kq = v[k][q];
          v[k][p] = c * kp - s * kq;
          v[k][q] = s * kp + c * kq;
        }
      }
  }
  // Not sorted by size: values[k] belongs to column k of v, and MomentsAlongAxes relies on that
  // pairing.
  values = {a[0][0], a[1][1], a[2][2]};
  for (int k = 0; k < 3; ++k) vectors[size_t(k)] = {v[0][k], v[1][k], v[2][k]};
}

// Measured against the size of the diagonal, so rounding left by a change of frame does not count
// as a product of inertia. A zero tensor is diagonal, since 0 <= 0. One triangle is enough for a
// symmetric matrix.
bool Diagonal(const TMatrix& m) {
  const double scale = std::fabs(m[0][0]) + std::fabs(m[1][1]) + std::fabs(m[2][2]);
  return std::fabs(m[0][1]) <= 1e-9 * scale && std::fabs(m[0][2]) <= 1e-9 * scale && std::fabs(m[1][2]) <= 1e-9 * scale;
}

TMatrix InertiaTensor(const urdf::Inertial& inertial) {
  TMatrix m;
  m[0] = {inertial.ixx, inertial.ixy, inertial.ixz};
  m[1] = {inertial.ixy, inertial.iyy, inertial.iyz};
  m[2] = {inertial.ixz, inertial.iyz, inertial.izz};
  return m;
}

// R I R^T: a tensor given in a frame turned by rotation, in the outer frame.
TMatrix Turned(const TMatrix& tensor, const glm::dquat& rotation) {
  const TMatrix r = glm::mat3_cast(rotation);
  return r * tensor * glm::transpose(r);
}

// Principal moments along the three axes of a frame: a tensor's diagonal when it has no products
// of inertia, else its eigenvalues, each on the axis its eigenvector lies nearest.
glm::dvec3 MomentsAlongAxes(const TMatrix& tensor, bool& principal) {
  // Tells the caller whether the moments hold for these very axes. On false they are an
  // approximation, and both callers record a guess.
  principal = Diagonal(tensor);
  if (principal) return {tensor[0][0], tensor[1][1], tensor[2][2]};
  glm::dvec3 values;
  std::array<TPoint, 3> vectors;
  Eigen(tensor, values, vectors);
  glm::dvec3 moments(0);
  // An axis once taken is closed to the later eigenvectors, so the three moments end on three
  // different axes: the first has free choice, the last gets what remains.
  std::array<bool, 3> taken{};
  for (int k = 0; k < 3; ++k) {
    int best = 0;
    // Below any absolute value, so a free axis is chosen even if its component is 0. Absolute
    // values are compared because an eigenvector's sign carries no meaning.
    double bestDot = -1;
    for (int axis = 0; axis < 3; ++axis)
      if (!taken[size_t(axis)] && std::fabs(vectors[size_t(k)][axis]) > bestDot) {
        best = axis;
        bestDot = std::fabs(vectors[size_t(k)][axis]);
      }
    taken[size_t(best)] = true;
    moments[best] = values[k];
  }
  return moments;
}

std::string MomentsText(const glm::dvec3& m) {
  return FormatMessage("[{}, {}, {}]", FigureText(m.x), FigureText(m.y), FigureText(m.z));
}

// With anySign the range runs from -most to most and bound.least is ignored. That suits a place,
// which may lie on either side of the origin, unlike a length.
void CheckBound(double value, const TBound& bound, const std::string& where, bool anySign = false) {
  CheckWithin(float(value), anySign ? -bound.most : bound.least, bound.most, where, bound.unit, bound.why);
}

// Principal moments as a robot file's Inertia takes them: within bounds, and no moment more than the
// sum of the other two.
glm::vec3 CheckedMoments(const glm::dvec3& moments, const std::string& where) {
  for (int i = 0; i < 3; ++i) CheckBound(moments[i], kRobotInertiaBound, where);
  for (int i = 0; i < 3; ++i) {
    // For [1, 2, 1] the 2 equals the sum of the others and passes, as for a flat disc about its Y;
    // in [1, 1, 3] the 3 exceeds 2 and fails. The factor 1.0001 leaves room for rounding.
    const double others = moments[(i + 1) % 3] + moments[(i + 2) % 3];
    if (moments[i] > others * 1.0001)
      Fail(where, FormatMessage("no body has these moments: {} is more than the sum of the other two ({})",
                                FigureText(moments[i]), FigureText(others)));
  }
  return glm::vec3(moments);
}

// The pointers belong to the urdf model and are valid while it lives. Radius and width come from
// the link's collision shape.
struct TWheel {
  const urdf::Joint* joint = nullptr;
  const urdf::Link* link = nullptr;
  TPoint centre{0};  // base frame
  double radius = 0, width = 0;
};

// Good for one Read: results pass between the methods through the fields, and Describe moves the
// finished robot out, so a second Read would start from leftovers.
class TUrdfReader {
 public:
  // Stores references, not copies: the model, the source name, the folder and the paths must
  // outlive the reader.
  TUrdfReader(const urdf::ModelInterface& model, const std::string& source, const std::string& folder,
              const std::vector<std::string>& packagePaths)
      : FModel(model), FSource(source), FFolder(folder), FPackagePaths(packagePaths) {}

  TUrdfRobot Read() {
    // The whole model is checked before a value is used, including links that are left out later,
    // so the geometry below can be computed without further tests for finite numbers.
    for (const auto& [name, link] : FModel.links_) CheckLinkValues(*link, FSource);
    for (const auto& [name, joint] : FModel.joints_) CheckJointValues(*joint, FSource);
    const urdf::Link& root = *FModel.getRoot();
    // Collect multiplies by its link's pose to place the children, so the root needs its own
    // before the call.
    FPoses[root.name] = TPose{};
    Collect(root);
    FindWheels();
    ClassifyFixed();
    return Describe();
  }

 private:
  void Guess(const std::string& link, std::string text) { FRobot.guesses.push_back({link, std::move(text)}); }

  // The base link and the links fixed to it, with each link's pose in the base frame.
  void Collect(const urdf::Link& link) {
    FFixed.push_back(&link);
    for (const auto& joint : link.child_joints) {
      const urdf::Link& child = *FModel.getLink(joint->child_link_name);
      // Also set for the child of a moving joint, at the joint's zero position, because Wheel
      // needs it. The walk does not enter such a child, so links below it get no pose.
      FPoses[child.name] = FPoses[link.name] * PoseOf(joint->parent_to_joint_origin_transform);
      if (joint->type == urdf::Joint::FIXED) {
        Collect(child);
      } else {
        FMoving.push_back(joint.get());
      }
    }
  }

  // Goes by the order of the link's collisions, not of types, and gives null when none fits.
  // FindWheels tests for null; Wheel is called just for joints that passed there and does not test
  // again.
  static const urdf::Collision* FirstCollision(const urdf::Link& link, std::initializer_list<int> types) {
    for (const auto& collision : link.collision_array)
      if (std::find(types.begin(), types.end(), collision->geometry->type) != types.end()) return collision.get();
    return nullptr;
  }

  void FindWheels() {
    // wheels decides, turning is kept for the message. Three turning joints are accepted if
    // exactly two carry a cylinder or a mesh; ClassifyFixed notes the third as left out.
    std::vector<const urdf::Joint*> turning, wheels;
    for (const urdf::Joint* joint : FMoving) {
      const bool turns = joint->type == urdf::Joint::CONTINUOUS || joint->type == urdf::Joint::REVOLUTE;
      if (turns) turning.push_back(joint);
      if (turns &&
          FirstCollision(*FModel.getLink(joint->child_link_name), {urdf::Geometry::CYLINDER, urdf::Geometry::MESH}))
        wheels.push_back(joint);
    }
    if (wheels.size() != 2) {
      std::string names;
      for (const urdf::Joint* joint : turning)
        names += (names.empty() ? "" : ", ") + joint->name + " (" + JointTypeName(joint->type) + ")";
      // With three turning joints and one fit wheel the pieces join to "found three continuous or
      // revolute joints (their names), one of them on a link that collides as a cylinder or a
      // mesh".
      std::string found =
          turning.size() == 1 ? "found one continuous or revolute joint" : "found " + CountWord(turning.size());
      if (turning.size() > 1) found += " continuous or revolute joints";
      if (!names.empty()) found += " (" + names + ")";
      if (wheels.size() != turning.size())
        found += FormatMessage(
            ", {} of them on a link that collides as a "
            "cylinder or a mesh",
            CountWord(wheels.size()));
      Fail(FSource, FormatMessage("not a two-wheeled differential drive: no two wheel joints (continuous or revolute, "
                                  "their child links colliding as a cylinder or a mesh, on the base or a link fixed "
                                  "to it): {}",
                                  found));
    }
    for (const urdf::Joint* joint : wheels) FWheels.push_back(Wheel(*joint));
    // From here on slot 0 is the wheel of smaller y, called left, so the distance below cannot be
    // negative. The Describe methods rely on the same order.
    if (FWheels[0].centre.y > FWheels[1].centre.y) std::swap(FWheels[0], FWheels[1]);
    const TWheel &left = FWheels[0], &right = FWheels[1];
    const double distance = right.centre.y - left.centre.y;
    // Scaled to the robot: wheels 0.3 apart with a radius of 0.05 may be out of line by 0.00003.
    // The radius keeps the tolerance above 0 when both centres have the same y.
    const double tolerance = 1e-4 * std::max(distance, left.radius);
    if (std::fabs(left.centre.x - right.centre.x) > tolerance || std::fabs(left.centre.z - right.centre.z) > tolerance)
      Fail(FSource, FormatMessage("the wheels of joints \"{}\" and \"{}\" do not share an axle: their centres are at "
                                  "({}, {}, {}) and ({}, {}, {}); a differential drive's two wheels turn on one line "
                                  "across the robot (its y)",
                                  left.joint->name, right.joint->name, FigureText(left.centre.x),
                                  FigureText(left.centre.y), FigureText(left.centre.z), FigureText(right.centre.x),
                                  FigureText(right.centre.y), FigureText(right.centre.z)));
    // The description has one radius and one width for both wheels, so a real difference cannot be
    // expressed; a millionth is left for rounding.
    if (std::fabs(left.radius - right.radius) > 1e-6 * left.radius ||
        std::fabs(left.width - right.width) > 1e-6 * left.width)
      Fail(FSource, FormatMessage("the wheels of joints \"{}\" and \"{}\" differ: radius {} and {}, width {} and {}",
                                  left.joint->name, right.joint->name, FigureText(left.radius),
                                  FigureText(right.radius), FigureText(left.width), FigureText(right.width)));
  }

  TWheel Wheel(const urdf::Joint& joint) {
    const std::string where = JointWhere(FSource, joint.name);
    const urdf::Link& link = *FModel.getLink(joint.child_link_name);
    const TPose& pose = FPoses[link.name];
    TPoint axis = PointOf(joint.axis);
    if (!(glm::length(axis) > 0)) Fail(where + ": axis", "must not be of zero length");
    axis = glm::normalize(axis);
    // The axis is given in the child link's frame, so the link's pose turns it before it is
    // compared with the base's y. 0.9995 is the cosine of about 1.8 degrees, and the absolute
    // value accepts an axis pointing either way.
    const TPoint across = pose.rotation * axis;
    if (std::fabs(across.y) < 0.9995)
      Fail(where + ": axis",
           FormatMessage("a wheel turns about the robot's y (across it); this one turns about ({}, {}, {}) of the base",
                         FigureText(across.x), FigureText(across.y), FigureText(across.z)));
    const urdf::Collision& collision = *FirstCollision(link, {urdf::Geometry::CYLINDER, urdf::Geometry::MESH});
    const std::string at = LinkWhere(FSource, link.name) + ": collision";
    const TPose shape = PoseOf(collision.origin);
    // A cylinder's centre is its collision's origin. A mesh may lie anywhere around its own
    // origin, so that branch replaces the centre.
    TWheel wheel{&joint, &link, pose * shape.position, 0, 0};
    if (collision.geometry->type == urdf::Geometry::CYLINDER) {
      const auto& cylinder = static_cast<const urdf::Cylinder&>(*collision.geometry);
      if (std::fabs(glm::dot(shape.rotation * TPoint(0, 0, 1), axis)) < 0.9995)
        Fail(at, "the wheel's cylinder does not lie along its joint's axis");
      wheel.radius = cylinder.radius;
      wheel.width = cylinder.length;
    } else {
      const std::vector<TPoint> points =
          MeshPoints(static_cast<const urdf::Mesh&>(*collision.geometry), at, FFolder, FPackagePaths);
      // Without vertices low and high would keep their starting values, and the width and centre
      // would be meaningless.
      if (points.empty()) Fail(at, "the wheel's mesh has no vertices");
      double low = 1e300, high = -1e300;
      for (const TPoint& p : points) {
        // Splits a vertex into its length along the axis and its distance from it. The farthest
        // gives the radius, the two ends the width: from -0.01 to 0.03 along the axis the width is
        // 0.04.
        const TPoint q = shape * p;
        const double along = glm::dot(q, axis);
        low = std::min(low, along);
        high = std::max(high, along);
        wheel.radius = std::max(wheel.radius, glm::length(q - along * axis));
      }
      wheel.width = high - low;
      // Put on the joint's axis, about which the wheel turns, midway between the ends: 0.01 from
      // the link's origin in that example.
      wheel.centre = pose * ((low + high) / 2 * axis);
    }
    CheckBound(wheel.radius, kRobotLengthBound, at + ": wheel radius");
    CheckBound(wheel.width, kRobotLengthBound, at + ": wheel width");
    for (const auto& child : link.child_joints)
      Guess(child->child_link_name, FormatMessage("left out: it hangs from wheel link \"{}\"", link.name));
    return wheel;
  }

  // The links fixed to the base: casters (a sphere, or a box no larger than a wheel), the rest chassis.
  void ClassifyFixed() {
    // Needs the wheels found first. With a wheel radius of 0.05, a box whose longest side is at
    // most 0.1 is a caster, and one with a side of 0.12 is chassis.
    const double wheelDiameter = 2 * FWheels[0].radius;
    for (const urdf::Link* link : FFixed) {
      // The base link is chassis whatever its shape, and so is a link with no collision or
      // several. DescribeCasters can therefore take the collision at index 0.
      if (link == FModel.getRoot().get() || link->collision_array.size() != 1) {
        FChassis.push_back(link);
        continue;
      }
      const urdf::Geometry& geometry = *link->collision_array[0]->geometry;
      bool smallBox = false;
      if (geometry.type == urdf::Geometry::BOX) {
        const urdf::Vector3& d = static_cast<const urdf::Box&>(geometry).dim;
        smallBox = std::max({d.x, d.y, d.z}) <= wheelDiameter;
      }
      if (geometry.type == urdf::Geometry::SPHERE || smallBox)
        FCasters.push_back(link);
      else
        FChassis.push_back(link);
    }
    for (const urdf::Joint* joint : FMoving) {
      if (joint == FWheels[0].joint || joint == FWheels[1].joint) continue;
      Guess(joint->child_link_name,
            FormatMessage("left out with what hangs from it: its joint \"{}\" is {}, neither a wheel nor fixed",
                          joint->name, JointTypeName(joint->type)));
    }
  }

  // A URDF point of the base frame in the robot frame: (x, y, z) -> (-x, z, y), from the origin.
  glm::vec3 Robot(const TPoint& p) const {
    // FOrigin must be set first, as Describe does. With symmetric wheels of radius 0.05 and the
    // axle through the base's origin, FOrigin is (0, 0, -0.05) and the base's origin becomes (0,
    // 0.05, 0). The change of axes is a rotation, not a mirror image.
    const TPoint q = p - FOrigin;
    return glm::vec3(float(-q.x), float(q.z), float(q.y));
  }

  TUrdfRobot Describe() {
    TRobotDescription& robot = FRobot.description;
    robot.sourceName = FSource;
    const TWheel &left = FWheels[0], &right = FWheels[1];
    // The robot frame's origin: on the ground under the base link's origin, halfway between the wheels.
    FOrigin = {0, (left.centre.y + right.centre.y) / 2, (left.centre.z + right.centre.z) / 2 - left.radius};
    robot.wheelsRadius = float(left.radius);
    robot.wheelsWidth = float(left.width);
    robot.wheelsDistance = float(right.centre.y - left.centre.y);
    CheckBound(right.centre.y - left.centre.y, kRobotLengthBound, FSource + ": the wheels' distance");
    // The robot's X runs against the base's x, so an axle at x = 0.1 gives -0.1. The frame's
    // origin stays under the base link, not the axle, which is why either sign is allowed.
    robot.wheelsPosition = -float((left.centre.x + right.centre.x) / 2);
    CheckBound(robot.wheelsPosition, kRobotLengthBound, FSource + ": the axle's place", true);
    robot.wheelsPositionAnySign = true;
    DescribeMotors(robot);
    DescribeWheelMasses(robot);
    DescribeChassis(robot);
    DescribeCasters(robot);
    // The hull points are already in robot coordinates, so the hull needs no offset of its own.
    robot.hullPosition = {0, 0, 0};
    return std::move(FRobot);
  }

  void DescribeMotors(TRobotDescription& robot) {
    std::array<double, 2> speed{}, torque{};
    for (int i = 0; i < 2; ++i) {
      const urdf::Joint& joint = *FWheels[size_t(i)].joint;
      // No limit block and a limit of 0 are treated alike, separately for velocity and effort: a
      // joint can give one and take the default for the other.
      const bool velocity = joint.limits && joint.limits->velocity > 0;
      const bool effort = joint.limits && joint.limits->effort > 0;
      speed[size_t(i)] = velocity ? joint.limits->velocity : kDefaultMaxWheelSpeed;
      torque[size_t(i)] = effort ? joint.limits->effort : kDefaultMotorTorque;
      if (!velocity)
        Guess(joint.child_link_name, FormatMessage("joint \"{}\" has no <limit velocity> above 0: MaxWheelSpeed {}",
                                                   joint.name, FigureText(kDefaultMaxWheelSpeed)));
      if (!effort)
        Guess(joint.child_link_name, FormatMessage("joint \"{}\" has no <limit effort> above 0: MotorTorque {}",
                                                   joint.name, FigureText(kDefaultMotorTorque)));
    }
    // Defaults count here too: if one wheel has a limit and the other a default, the lower still
    // wins. Velocities of 10 and 8 give 8.
    if (speed[0] != speed[1] || torque[0] != torque[1])
      Guess(FWheels[0].link->name, "the wheels' limits differ: the lower of each taken for both");
    const std::string where = JointWhere(FSource, FWheels[0].joint->name);
    robot.maxWheelSpeed = float(std::min(speed[0], speed[1]));
    robot.motorTorque = float(std::min(torque[0], torque[1]));
    CheckBound(robot.maxWheelSpeed, kMaxWheelSpeedBound, where + ": limit velocity");
    CheckBound(robot.motorTorque, kMotorTorqueBound, where + ": limit effort");
    // Tested as a product, since radius and speed can each be within bounds while the rim is too
    // fast. A radius of 0.05 at an angular speed of 20 gives 1.
    const double rim = robot.wheelsRadius * robot.maxWheelSpeed;
    if (rim > kMostRimSpeed)
      Fail(where + ": limit velocity",
           FormatMessage("the wheel's radius x its velocity must be at most {} units/s (found {}): the engine holds a "
                         "jointed body's speed within 100",
                         FigureText(kMostRimSpeed), FigureText(rim)));
  }

  void DescribeWheelMasses(TRobotDescription& robot) {
    const urdf::Link &left = *FWheels[0].link, &right = *FWheels[1].link;
    if (!left.inertial || !right.inertial) {
      // One missing block is enough. The early return leaves wheelsMass and wheelsInertia as they
      // were in the description, even if the other wheel has a mass.
      Guess(!left.inertial ? left.name : right.name,
            "no <inertial>: both wheels take the robot's default mass (Mass / 20) and a solid cylinder's inertia");
      return;
    }
    if (left.inertial->mass != right.inertial->mass)
      Guess(left.name, FormatMessage("the wheels' masses differ ({} and {}): their mean taken for both",
                                     FigureText(left.inertial->mass), FigureText(right.inertial->mass)));
    const double mass = (left.inertial->mass + right.inertial->mass) / 2;
    CheckBound(mass, kWheelsMassBound, LinkWhere(FSource, left.name) + ": inertial mass");
    robot.wheelsMass = float(left.inertial->mass == right.inertial->mass ? left.inertial->mass : mass);
    // The wheel body's moments: about its X, its Y (the axle) and its Z.
    const TMatrix tensor = Turned(InertiaTensor(*left.inertial), PoseOf(left.inertial->origin).rotation);
    // An exact comparison works because zeros stay zeros whatever rotation Turned applies. The
    // left wheel's tensor serves for both wheels.
    if (tensor == TMatrix(0.0)) {
      Guess(left.name, "an inertia of 0: the wheels take a solid cylinder's");
      return;
    }
    const TPoint axle = glm::normalize(PointOf(FWheels[0].joint->axis));
    // Two axes square to the axle: the link axis least along it, then the third.
    int least = 0;
    // The smallest component of a unit vector is at most 0.577, so the chosen link axis is never
    // parallel to the axle, and the projection below has a length to normalise.
    for (int i = 1; i < 3; ++i)
      if (std::fabs(axle[i]) < std::fabs(axle[least])) least = i;
    TPoint u(0);
    u[least] = 1;
    u = glm::normalize(u - glm::dot(u, axle) * axle);
    const TPoint v = glm::cross(axle, u);
    // For an axle along the link's y, u is x and v is -z, so a diagonal tensor gives [ixx, iyy,
    // izz]; for one along z it gives [ixx, izz, iyy]. Reversing a column does not change the
    // diagonal, so the directions of u and v are free.
    const TMatrix frame(u, axle, v);  // columns: the wheel body's X, Y, Z in the link's frame
    bool principal = false;
    const glm::dvec3 moments = MomentsAlongAxes(glm::transpose(frame) * tensor * frame, principal);
    if (!principal)
      Guess(left.name,
            FormatMessage("inertia not along the wheel's axle: its principal moments {} taken", MomentsText(moments)));
    robot.wheelsInertia = CheckedMoments(moments, LinkWhere(FSource, left.name) + ": inertial inertia");
  }

  void DescribeChassis(TRobotDescription& robot) {
    double mass = 0;
    // Sum of mass x position, which divided by the total gives the common centre: mass 2 at x = 0
    // and mass 1 at x = 0.3 give 0.1. The tensors need a second pass because they are moved to
    // that centre.
    TPoint moment(0);
    for (const urdf::Link* link : FChassis) {
      if (!link->inertial) {
        // A base link that is the whole chassis gets no note, because the missing mass fails
        // further down.
        if (link != FModel.getRoot().get() || FChassis.size() > 1)
          Guess(link->name, "no <inertial>: it adds no mass to the chassis");
        continue;
      }
      const TPoint centre = FPoses[link->name] * PoseOf(link->inertial->origin).position;
      mass += link->inertial->mass;
      moment += link->inertial->mass * centre;
      if (link != FModel.getRoot().get() && link->collision_array.empty())
        Guess(link->name, "no collision: its mass and inertia join the chassis'");
    }
    const std::string rootWhere = LinkWhere(FSource, FModel.getRoot()->name);
    // CheckLinkValues has refused masses of 0 or less, so a sum of 0 means that no chassis link
    // has an inertial block. Stopping here also keeps the division below defined.
    if (!(mass > 0))
      Fail(rootWhere, "no <inertial> on the base link or the links fixed to it: the chassis has no mass");
    CheckBound(mass, kRobotMassBound, rootWhere + ": inertial mass (with the links fixed to it)");
    robot.mass = float(mass);
    const TPoint centre = moment / mass;
    // Each link's tensor moved to the common centre of mass (parallel axes), in the base frame.
    TMatrix tensor(0.0);
    for (const urdf::Link* link : FChassis) {
      if (!link->inertial) continue;
      const TPose pose = FPoses[link->name] * PoseOf(link->inertial->origin);
      tensor += Turned(InertiaTensor(*link->inertial), pose.rotation);
      // For masses 2 and 1 at x = 0 and 0.3, d is -0.1 and 0.2 along x: 2 x 0.01 + 1 x 0.04 = 0.06
      // is added about y and about z, and nothing about x.
      const TPoint d = pose.position - centre;
      if (d != TPoint(0)) tensor += link->inertial->mass * (glm::dot(d, d) * TMatrix(1.0) - glm::outerProduct(d, d));
    }
    // A point, so it is moved to the robot's origin as well as turned. The tensor is about the
    // centre of mass and is just turned.
    robot.centreOfMass = Robot(centre);
    if (tensor == TMatrix(0.0)) {
      Guess(FModel.getRoot()->name, "an inertia of 0: the chassis takes a box's over its hull");
    } else {
      // The robot frame's axes are the base's -x, z and y.
      const TMatrix toRobot(TPoint(-1, 0, 0), TPoint(0, 0, 1), TPoint(0, 1, 0));  // columns
      const TMatrix inRobot = toRobot * tensor * glm::transpose(toRobot);
      bool principal = false;
      const glm::dvec3 moments = MomentsAlongAxes(inRobot, principal);
      if (!principal)
        Guess(FModel.getRoot()->name,
              FormatMessage("inertia not along the robot's axes: its principal moments {} taken (robot frame X, Y, Z)",
                            MomentsText(moments)));
      robot.chassisInertia = CheckedMoments(moments, rootWhere + ": inertial inertia");
    }
    // Links without an inertial block add their points too, as mass and shape are gathered
    // independently. The points of the different shapes go into one list.
    for (const urdf::Link* link : FChassis)
      for (size_t i = 0; i < link->collision_array.size(); ++i) {
        const urdf::Collision& collision = *link->collision_array[i];
        const std::string at = LinkWhere(FSource, link->name) + ": collision" +
                               (link->collision_array.size() > 1 ? " " + std::to_string(i + 1) : "");
        const TPose pose = FPoses[link->name] * PoseOf(collision.origin);
        for (const TPoint& p : GeometryPoints(*collision.geometry, at, FFolder, FPackagePaths))
          robot.hullPoints.push_back(Robot(pose * p));
      }
    // Tested on the points rather than the collisions, so a chassis made of meshes without
    // vertices fails as well.
    if (robot.hullPoints.empty())
      Fail(rootWhere, "no <collision> on the base link or the links fixed to it: the robot has no hull");
  }

  void DescribeCasters(TRobotDescription& robot) {
    if (FCasters.empty())
      Fail(FSource,
           "no caster: a link on a fixed joint whose collision is a sphere (a ball caster) holds the robot "
           "up besides its wheels");
    for (const urdf::Link* link : FCasters) {
      const std::string where = LinkWhere(FSource, link->name);
      const urdf::Collision& collision = *link->collision_array[0];
      const TPose pose = FPoses[link->name] * PoseOf(collision.origin);
      TCasterSpec caster;
      caster.position = Robot(pose.position);
      if (collision.geometry->type == urdf::Geometry::SPHERE) {
        caster.radius = float(static_cast<const urdf::Sphere&>(*collision.geometry).radius);
      } else {
        const urdf::Vector3& d = static_cast<const urdf::Box&>(*collision.geometry).dim;
        // Half the shortest side, so the ball fits inside the box: 0.02 x 0.03 x 0.04 gives a
        // radius of 0.01.
        caster.radius = float(std::min({d.x, d.y, d.z}) / 2);
        Guess(link->name, FormatMessage("a caster made from a box of {} x {} x {}: a ball of radius {} at its centre",
                                        FigureText(d.x), FigureText(d.y), FigureText(d.z), FigureText(caster.radius)));
      }
      CheckBound(caster.radius, kRobotLengthBound, where + ": collision: radius");
      for (int i = 0; i < 3; ++i) CheckBound(caster.position[i], kRobotLengthBound, where + ": place", true);
      // Just the mass is taken from the block; without one the caster keeps the mass its type
      // starts with.
      if (link->inertial) {
        caster.mass = float(link->inertial->mass);
        CheckBound(caster.mass, kCasterMassBound, where + ": inertial mass");
      } else {
        Guess(link->name, "no <inertial>: a caster of the default mass 0.01");
      }
      for (const auto& child : link->child_joints)
        Guess(child->child_link_name, FormatMessage("left out: it hangs from caster link \"{}\"", link->name));
      robot.casters.push_back(caster);
    }
    if (robot.casters.size() > 64) Fail(FSource, "at most 64 casters");
  }

  const urdf::ModelInterface& FModel;
  const std::string& FSource;
  const std::string& FFolder;
  const std::vector<std::string>& FPackagePaths;
  // By link name, in the base frame: the links of FFixed and those hanging directly from the
  // joints of FMoving.
  std::map<std::string, TPose> FPoses;
  // Collect fills FFixed, base link first, and ClassifyFixed then puts each of its links into
  // exactly one of the other two. The pointers belong to the model.
  std::vector<const urdf::Link*> FFixed, FChassis, FCasters;
  std::vector<const urdf::Joint*> FMoving;
  std::vector<TWheel> FWheels;
  TPoint FOrigin{0};
  TUrdfRobot FRobot;
};

// ReadUrdfRobot and LoadUrdfRobot do not consult this list: they search the one they are passed,
// so a caller that wants this one has to hand it over.
std::vector<std::string> GPackagePaths;

}  // namespace

// Looks at the last five characters whatever their case, so ROBOT.URDF matches, and so does the
// bare name .urdf. tolower gets an unsigned char because it is undefined for most negative values.
bool IsUrdfPath(const std::string& path) {
  if (path.size() < 5) return false;
  std::string end = path.substr(path.size() - 5);
  std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return end == ".urdf";
}

TUrdfRobot ReadUrdfRobot(std::string_view xml, const std::string& sourceName, const std::string& folder,
                         const std::vector<std::string>& packagePaths) {
  if (xml.size() > kMaxUrdfFileSize)
    Fail(sourceName, FormatMessage("larger than {} MiB", std::to_string(kMaxUrdfFileSize >> 20)));
  CheckNesting(xml, sourceName);
  // TinyXML reads up to a terminating zero, which a string_view need not have and this copy does.
  // urdfdom later gets the same text.
  const std::string text(xml);
  TiXmlDocument document;
  document.Parse(text.c_str());
  if (document.Error())
    Fail(sourceName,
         FormatMessage("line {}: malformed XML ({})", std::to_string(document.ErrorRow()), document.ErrorDesc()));
  const TiXmlElement* robot = document.RootElement();
  if (!robot || robot->ValueStr() != "robot") Fail(sourceName, "not a URDF: its root element is not <robot>");
  CheckTree(*robot, sourceName);
  CheckNumbers(*robot, sourceName);
  // Owns the links and joints that the reader points to, so it has to stay alive until Read has
  // returned.
  const urdf::ModelInterfaceSharedPtr model = ParseWithUrdfdom(text, sourceName);
  return TUrdfReader(*model, sourceName, folder, packagePaths).Read();
}

TUrdfRobot LoadUrdfRobot(const std::string& path, const std::vector<std::string>& packagePaths) {
  const std::vector<std::uint8_t> bytes = ReadBoundedFile(path, kMaxUrdfFileSize, "URDF file");
  // The path doubles as the source name in messages, and its folder is the first place where a
  // relative mesh is looked for. bytes outlives the view made of it.
  return ReadUrdfRobot(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path,
                       std::filesystem::path(path).parent_path().string(), packagePaths);
}

void SetRobotPackagePaths(std::vector<std::string> paths) { GPackagePaths = std::move(paths); }
// A reference to the list itself, so a later SetRobotPackagePaths changes what a holder sees and
// invalidates iterators into it.
const std::vector<std::string>& RobotPackagePaths() { return GPackagePaths; }

std::vector<std::string> SplitPackagePaths(const std::string& list) {
  std::vector<std::string> paths;
  size_t start = 0;
  // For "/a::/b" the colon at 2 yields /a, the one at 3 yields nothing, and the search from 4
  // finds none, is cut to the size 6 and yields /b. start is then 7, past the size, which ends the
  // loop. An empty list gives no paths.
  while (start <= list.size()) {
    const size_t colon = std::min(list.find(':', start), list.size());
    if (colon > start) paths.push_back(list.substr(start, colon - start));
    start = colon + 1;
  }
  return paths;
}
