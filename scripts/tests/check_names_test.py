"""scripts/check-names on small trees with the project's .clang-tidy: what it lets through and what it reports."""
import json
import os
import shutil
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))

# Every tree holds the build's list of what it compiles (compile_commands.json) for these sources;
# a source of the tree that is not in it is one the build does not compile.
BUILT = ["base/src/Names.cpp", "base/src/Other.cpp", "base/tests/NamesTest.cpp"]

CASES = [
    ("names as the house writes them, and the kept ones",
     {"base/src/Names.cpp": """
#include "base/Names.h"
namespace vorlix {
constexpr int kLongestStep = 3;
inline constexpr const char* SInvalidWheelsRadius = "Invalid wheels radius";
const char* const SInvalidWheelsWidth = "Invalid wheels width";
int GFrames = 0;
struct NewtonHingeSliderUpdateDesc { float m_accel; };
class TForm {
 public:
  int* GLCadencer1 = nullptr;
  int Frames() const { return FFrames; }
 private:
  int FFrames = 0;
};
int Sum(int firstValue, int AWorld) { const int localSum = firstValue + AWorld; return localSum + kLongestStep; }
}  // namespace vorlix
""", "base/include/base/Names.h": "struct TPlainRow { int meshPath; };\n"},
     []),
    ("each misnamed identifier is listed once, with its kind, also from a header that two sources include",
     {"base/src/Names.cpp": """
#include "base/Names.h"
constexpr int longestStep = 3;
class form_window {};
int sum_of(int FirstValue) { int Local_Sum = FirstValue; return Local_Sum + longestStep; }
class MyException {};
""", "base/src/Other.cpp": '#include "base/Names.h"\n',
      "base/include/base/Names.h": "struct plainRow { int MeshPath; };\n"},
     ["base/include/base/Names.h:1:8: invalid case style for struct 'plainRow'",
      "base/include/base/Names.h:1:23: invalid case style for public member 'MeshPath'",
      "base/src/Names.cpp:3:15: invalid case style for constexpr variable 'longestStep'",
      "base/src/Names.cpp:4:7: invalid case style for class 'form_window'",
      "base/src/Names.cpp:5:5: invalid case style for function 'sum_of'",
      "base/src/Names.cpp:5:16: invalid case style for parameter 'FirstValue'",
      "base/src/Names.cpp:5:34: invalid case style for local variable 'Local_Sum'",
      "base/src/Names.cpp:6:7: invalid case style for class 'MyException'"]),
    ("a fixture in tests/ takes its suite's name; a class elsewhere does not",
     {"base/tests/NamesTest.cpp": "class MainWindow {};\n", "base/src/Names.cpp": "class MainWindow {};\n"},
     ["base/src/Names.cpp:1:7: invalid case style for class 'MainWindow'"]),
    ("a source the build does not compile is checked with the layers' include folders",
     {"fuzz/fuzz_names.cpp": '#include "base/Names.h"\nint bad_name = 0;\n'
                             'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n',
      "base/include/base/Names.h": "struct TRow {};\n"},
     ["fuzz/fuzz_names.cpp:2:5: invalid case style for global variable 'bad_name'"]),
    ("a source that clang cannot read fails the check",
     {"base/src/Names.cpp": '#include "base/Missing.h"\n'},
     ["base/src/Names.cpp:1:10: 'base/Missing.h' file not found (reading base/src/Names.cpp)"]),
]


def make_tree(root, files):
    os.makedirs(os.path.join(root, "scripts"))
    shutil.copy(os.path.join(REPO, "scripts", "check-names"), os.path.join(root, "scripts"))
    shutil.copy(os.path.join(REPO, ".clang-tidy"), root)
    os.makedirs(os.path.join(root, "base", "tests"))
    shutil.copy(os.path.join(REPO, "base", "tests", ".clang-tidy"), os.path.join(root, "base", "tests"))
    for path, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
        with open(os.path.join(root, path), "w", encoding="utf-8") as f:
            f.write(text)
    build = os.path.join(root, "build")
    os.makedirs(build)
    entries = [{"directory": build, "file": os.path.join(root, path),
                "arguments": ["c++", "-std=c++20", "-I" + os.path.join(root, "base", "include"), "-c",
                              os.path.join(root, path)]}
               for path in BUILT if path in files]
    with open(os.path.join(build, "compile_commands.json"), "w", encoding="utf-8") as f:
        json.dump(entries, f)


class CheckNames(unittest.TestCase):
    def test_cases(self):
        for name, files, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                make_tree(root, files)
                done = subprocess.run([os.path.join(root, "scripts", "check-names")], capture_output=True, text=True,
                                      env=dict(os.environ, VORLIX_BUILD_DIR=os.path.join(root, "build")), check=False)
                reported = [line for line in done.stderr.splitlines() if not line.startswith("check-names:")]
                self.assertEqual(reported, expected, done.stderr)
                self.assertEqual(done.returncode, 1 if expected else 0, done.stderr)

    def test_without_a_build_it_says_to_build_first(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {"base/src/Names.cpp": "\n"})
            done = subprocess.run([os.path.join(root, "scripts", "check-names")], capture_output=True, text=True,
                                  env=dict(os.environ, VORLIX_BUILD_DIR=os.path.join(root, "elsewhere")), check=False)
            self.assertEqual(done.returncode, 1)
            self.assertIn("build first", done.stderr)


if __name__ == "__main__":
    unittest.main()
