// The headless tool: drive scripts, hull reports, scripted runs and the command line.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "MeshReport.h"
#include "base/Errors.h"
#include "plot/RunCsv.h"
#include "scene/GLFile3DS.h"
#include "tools/File3DSWriter.h"
#include "world/DriveScript.h"
#include "world/HeadlessRun.h"
#include "world/SceneDescription.h"

namespace {

// The tests run where the build puts robot3.3ds, beside the executables.
TEST(MeshReport, DescribesTheMeshesAndTheRobotsHull) {
  bool ok = false;
  const std::string report = MeshReport("robot3.3ds", ok);
  EXPECT_TRUE(ok) << report;
  EXPECT_EQ(report.find('\n'), std::string::npos);
  EXPECT_NE(report.find("\"mesh_objects\": [{\"name\": \"Chassis\""), std::string::npos) << report;
  EXPECT_NE(report.find("\"hull\": {\"points\": "), std::string::npos) << report;
  // The hull lies where the robot puts it: 3 units up and 2 back from the file's coordinates.
  EXPECT_NE(report.find("\"bbox_min\": [-16, 3, -10]"), std::string::npos) << report;
}

TEST(MeshReport, NamesTheFileAndTheProblem) {
  bool ok = true;
  const std::string report = MeshReport("no-such-hull.3ds", ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(report.rfind("{\"file\": \"no-such-hull.3ds\", \"error\": \"", 0), 0u) << report;
  EXPECT_NE(report.find("no-such-hull.3ds", 30), std::string::npos) << report;
}

int ExitStatus(const std::string& arguments) {
  const int status = std::system((std::string(VORLIX_SIM) + " " + arguments + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CommandLine, ExitStatusTellsSuccessFailureAndMisuse) {
  EXPECT_EQ(ExitStatus("mesh robot3.3ds"), 0);
  EXPECT_EQ(ExitStatus("mesh robot3.3ds no-such-hull.3ds"), 1);
  EXPECT_EQ(ExitStatus("mesh"), 2);
  EXPECT_EQ(ExitStatus("fly"), 2);
  EXPECT_EQ(ExitStatus("run --frame zero"), 2);
  EXPECT_EQ(ExitStatus("run --duration 1 no-such-script"), 1);
  EXPECT_EQ(ExitStatus("run --duration 0.5 </dev/null"), 0);
  EXPECT_EQ(ExitStatus("robot robots/burger.urdf robots/stock.json"), 0);
  EXPECT_EQ(ExitStatus("robot robots/burger.urdf no-such-robot.urdf"), 1);
  EXPECT_EQ(ExitStatus("robot"), 2);
  EXPECT_EQ(ExitStatus("run --duration 0.5 --robot no-such-robot.urdf </dev/null"), 1);
}

// Bad input to vorlix-sim as a user gives it: each ends at once, with a status that is not 0 and a
// message that names what failed.
class BadInput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::filesystem::create_directories(Dir() + "/robot3.3ds");
    std::ofstream(Dir() + "/drive.txt") << "0 S\n0.05 Q\n";
    // A hull whose corners lie at +-1e19: the engine's numbers overflow in its first step.
    T3DSMesh far;
    far.name = "Chassis";
    for (int i = 0; i < 8; ++i)
      far.vertices.push_back(glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1) * 1e19f);
    far.faces = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                 {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    const std::vector<std::uint8_t> bytes = Write3DS({far});
    std::ofstream(Dir() + "/far.3ds", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Files one byte beyond a reader's bound, sparse: they cost no disk space and are refused
    // before they are read.
    for (const auto& [name, size] :
         std::vector<std::pair<std::string, std::uintmax_t>>{{"huge.txt", (64u << 20) + 1},
                                                             {"huge.3ds", (64u << 20) + 1},
                                                             {"huge.csv", (std::uintmax_t(4) << 30) + 1}}) {
      std::ofstream(Dir() + "/" + name).close();
      std::filesystem::resize_file(Dir() + "/" + name, size);
    }
    // Runs whose positions span nearly the largest double, and one standing still far out.
    const std::string header =
        "time,chassis_x,chassis_z,chassis_yaw,chassis_tilt,wheel0_x,wheel0_z,wheel1_x,"
        "wheel1_z,ball_x,ball_z\n";
    std::ofstream(Dir() + "/far.csv") << header << "0,-1e308,1e308,0,0,-1e308,1e308,1e308,-1e308,0,0\n"
                                      << "1e300,1e308,-1e308,1e308,-1e308,1e308,1e308,-1e308,-1e308,1e308,1e308\n";
    std::ofstream(Dir() + "/flat.csv") << header << "1e300,1e300,1e300,1e300,0,1e300,1e300,1e300,1e300,1e300,1e300\n";
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(Dir()); }
  // One folder per process: CTest runs the suite's tests side by side, each tearing its folder down.
  static std::string Dir() { return ::testing::TempDir() + "vorlix-bad-input-" + std::to_string(::getpid()); }

  // Runs "vorlix-sim COMMAND" through the shell, {dir} standing for the directory of the files
  // above; returns the exit status, and what it wrote on both streams in output.
  static int Sim(std::string command, std::string& output) {
    for (size_t at; (at = command.find("{dir}")) != std::string::npos;) command.replace(at, 5, Dir());
    const std::string out = Dir() + "/output.txt";
    const std::string line = "{ " + command + "; } >" + out + " 2>&1";
    const std::string sim = std::string(VORLIX_SIM);
    std::string shell;
    for (size_t at = 0, next; at <= line.size(); at = next + 1) {
      next = std::min(line.find("vorlix-sim", at), line.size());
      shell += line.substr(at, next - at);
      if (next < line.size()) shell += sim, next += std::string("vorlix-sim").size() - 1;
    }
    const int status = std::system(shell.c_str());
    std::ifstream in(out);
    output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(BadInput, EndsWithAStatusAndAMessageNamingWhatFailed) {
  const struct {
    const char* command;
    int status;
    const char* message;
  } cases[] = {
      // Scripts that are not scripts.
      {"vorlix-sim run {dir}", 1, "vorlix-sim: {dir}: is a directory"},
      {"vorlix-sim run {dir}/none.txt", 1, "vorlix-sim: File not found({dir}/none.txt)"},
      {"vorlix-sim run {dir}/huge.txt", 1, "vorlix-sim: {dir}/huge.txt: larger than 67108864 bytes, the most a drive"},
      {"vorlix-sim run /dev/zero", 1, "vorlix-sim: /dev/zero: line 1: not text (byte 0x00 at column 1)"},
      {"vorlix-sim run <{dir}", 1, "vorlix-sim: standard input: read error (Is a directory)"},
      {"printf '0x10 S\\n' | vorlix-sim run", 1, "vorlix-sim: standard input: line 1: \"0x10\" is not a time in"},
      // Scene descriptions that are not descriptions: one that never ends stops at the bound.
      {"vorlix-sim run --scene /dev/zero {dir}/drive.txt", 1,
       "vorlix-sim: /dev/zero: larger than 16777216 bytes, the most a scene description may hold\n"},
      {"vorlix-sim run --scene {dir}/huge.txt {dir}/drive.txt", 1, "{dir}/huge.txt: larger than 16777216 bytes"},
      {"vorlix-sim run --scene {dir} {dir}/drive.txt", 1, "vorlix-sim: {dir}: is a directory\n"},
      {"vorlix-sim run --scene {dir}/none.json {dir}/drive.txt", 1, "vorlix-sim: File not found({dir}/none.json)\n"},
      {"printf '{' | vorlix-sim run --scene /dev/stdin {dir}/drive.txt", 1,
       "vorlix-sim: /dev/stdin: line 1, column 2:"},
      // Runs' CSVs that are not CSVs, and runs of any finite range.
      {"vorlix-sim plot /dev/zero -o {dir}/p.png", 1,
       "vorlix-sim: /dev/zero: line 1: not text (byte 0x00 at column 1)"},
      {"vorlix-sim plot {dir} -o {dir}/p.png", 1, "vorlix-sim: {dir}: is a directory\n"},
      {"vorlix-sim plot {dir}/none.csv -o {dir}/p.png", 1, "vorlix-sim: File not found({dir}/none.csv)\n"},
      {"vorlix-sim plot {dir}/huge.csv -o {dir}/p.png", 1, "{dir}/huge.csv: larger than 4294967296 bytes, the most a"},
      {"printf 'time\\n' | vorlix-sim plot - -o {dir}/p.png", 1, "vorlix-sim: standard input: line 1: no column"},
      {"vorlix-sim plot {dir}/far.csv -o {dir}/far.png && test -s {dir}/far.png", 0, ""},
      {"vorlix-sim plot {dir}/flat.csv -o {dir}/flat.svg && test -s {dir}/flat.svg", 0, ""},
      // Frames and durations beyond what the clock runs or the run can count.
      {"vorlix-sim run --frame 60000 --duration 60000 {dir}/drive.txt", 1, "a frame of 60000 s is not one"},
      {"printf '1e308 S\\n' | vorlix-sim run", 1, "a run of 1e+308 s in frames of 0.0166667 s takes inf frames"},
      {"vorlix-sim run --duration 2e17 {dir}/drive.txt", 1, "takes 1.2e+19 frames, more than can be counted"},
      {"vorlix-sim run --duration 1e300 {dir}/drive.txt", 1, "takes 6e+301 frames, more than can be counted"},
      {"vorlix-sim run --frame 1e-300 --duration 1 {dir}/drive.txt", 1, "takes 1e+300 frames, more than can be"},
      {"vorlix-sim run --duration 1e12 {dir}/drive.txt", 1, "6e+13 frames, more than 1000000 (--long-run allows"},
      {"vorlix-sim run --frame 1e-9 {dir}/drive.txt", 1, "takes 1.05e+09 frames, more than 1000000"},
      {"vorlix-sim run --frame 0x10 {dir}/drive.txt", 2, "--frame: needs a number of seconds above 0, not \"0x10\""},
      // Output that is lost.
      {"vorlix-sim run {dir}/drive.txt >/dev/full", 1, "vorlix-sim: cannot write the output (No space left on device)"},
      {"vorlix-sim mesh robot3.3ds >/dev/full", 1, "vorlix-sim: cannot write the output (No space left on device)"},
      // Mesh errors name the mesh, not the script.
      {"vorlix-sim run --mesh {dir}/none.3ds {dir}/drive.txt", 1, "vorlix-sim: File not found({dir}/none.3ds)\n"},
      {"vorlix-sim run --mesh {dir}/robot3.3ds {dir}/drive.txt", 1, "vorlix-sim: {dir}/robot3.3ds: is a directory\n"},
      {"cd {dir} && vorlix-sim run drive.txt", 1, "vorlix-sim: robot3.3ds: is a directory\n"},
      {"vorlix-sim mesh {dir}", 1, "\"error\": \"{dir}: is a directory\""},
      {"vorlix-sim mesh {dir}/huge.3ds", 1, "{dir}/huge.3ds: larger than 67108864 bytes, the most a 3DS mesh may hold"},
      // A world that turns non-finite stops the run.
      {"vorlix-sim run --mesh {dir}/far.3ds {dir}/drive.txt", 1, "state is not finite at"},
      // Tiny but valid times, and a long run asked for, are accepted.
      {"printf '1e-320 S\\n' | vorlix-sim run --duration 0.05", 0, "time,"},
      {"vorlix-sim run --frame 1e-320 --duration 1e-320 {dir}/drive.txt", 0, "\n0.00000,"},
      {"vorlix-sim run --long-run --duration 0.05 {dir}/drive.txt", 0, "time,"},
  };
  for (const auto& c : cases) {
    std::string output, message = c.message;
    for (size_t at; (at = message.find("{dir}")) != std::string::npos;) message.replace(at, 5, Dir());
    EXPECT_EQ(Sim(c.command, output), c.status) << c.command << "\n" << output.substr(0, 500);
    EXPECT_NE(output.find(message), std::string::npos) << c.command << "\n" << output.substr(0, 500);
  }
}

// Each reader of a file words a kind of failure as every other does, and throws it as that kind.
TEST_F(BadInput, EveryReaderWordsAFailureOfAKindTheSameWay) {
  using TRead = std::function<void(const std::string&)>;
  const TRead mesh = [](const std::string& path) { Read3DSFile(path); };
  const TRead scene = [](const std::string& path) { LoadSceneDescription(path); };
  const TRead drive = [](const std::string& path) { ReadDrive(path); };  // scripts and recordings
  const TRead csv = [](const std::string& path) { ReadRunCsvFile(path); };
  enum TKind { kFile, kLimit, kParse };
  const std::string none = Dir() + "/none", dir = Dir(), huge = Dir() + "/huge.txt";
  const struct {
    const char* reader;
    TRead read;
    std::string path;
    TKind kind;
    std::string message;
  } cases[] = {
      {"mesh", mesh, none, kFile, "File not found(" + none + ")"},
      {"scene", scene, none, kFile, "File not found(" + none + ")"},
      {"drive", drive, none, kFile, "File not found(" + none + ")"},
      {"csv", csv, none, kFile, "File not found(" + none + ")"},
      {"mesh", mesh, dir, kFile, dir + ": is a directory"},
      {"scene", scene, dir, kFile, dir + ": is a directory"},
      {"drive", drive, dir, kFile, dir + ": is a directory"},
      {"csv", csv, dir, kFile, dir + ": is a directory"},
      {"mesh", mesh, huge, kLimit, huge + ": larger than 67108864 bytes, the most a 3DS mesh may hold"},
      {"scene", scene, huge, kLimit, huge + ": larger than 16777216 bytes, the most a scene description may hold"},
      {"drive", drive, huge, kLimit, huge + ": larger than 67108864 bytes, the most a drive script may hold"},
      {"csv", csv, Dir() + "/huge.csv", kLimit,
       Dir() + "/huge.csv: larger than 4294967296 bytes, the most a run's CSV may hold"},
      // A device that never ends: the text readers stop at its first byte, the others at the bound.
      {"scene", scene, "/dev/zero", kLimit,
       "/dev/zero: larger than 16777216 bytes, the most a scene description may hold"},
      {"drive", drive, "/dev/zero", kParse, "/dev/zero: line 1: not text (byte 0x00 at column 1)"},
      {"csv", csv, "/dev/zero", kParse, "/dev/zero: line 1: not text (byte 0x00 at column 1)"},
  };
  for (const auto& c : cases) {
    try {
      c.read(c.path);
      ADD_FAILURE() << c.reader << " read " << c.path;
    } catch (const vorlix::Exception& e) {
      EXPECT_EQ(e.what(), c.message) << c.reader;
      const bool ofKind = c.kind == kFile    ? dynamic_cast<const vorlix::EFileError*>(&e) != nullptr
                          : c.kind == kLimit ? dynamic_cast<const vorlix::ELimitError*>(&e) != nullptr
                                             : dynamic_cast<const vorlix::EParseError*>(&e) != nullptr;
      EXPECT_TRUE(ofKind) << c.reader << ": " << e.what();
    }
  }
}

}  // namespace
