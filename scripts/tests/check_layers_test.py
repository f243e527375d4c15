"""scripts/check-layers on small trees: what it lets through and what it reports."""
import importlib.machinery
import importlib.util
import os
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
loader = importlib.machinery.SourceFileLoader("check_layers", os.path.join(HERE, "..", "check-layers"))
found = importlib.util.spec_from_loader("check_layers", loader)
check_layers = importlib.util.module_from_spec(found)
loader.exec_module(check_layers)

README = """# Fixture

## Layout of the code

| folder | what | may use |
|---|---|---|
| `base/` | the bottom | |
| `world/` | the middle | `base` |
| `apps/cli/` | options | `base` |
| `apps/app/` | a program | `base` `world` `apps/cli` |
| `testing/` | test support | `base` |
| `tools/` | a writer | `base` |

## Next section

| `base/` | not a layout row | `world` |
"""

# Every tree holds these; each case adds files and names what check-layers must report.
COMMON = {
    "base/include/base/Errors.h": "",
    "world/include/world/World.h": '#include "base/Errors.h"\n',
    "world/src/Private.h": "",
    "apps/cli/include/cli/Options.h": "",
    "apps/app/Window.h": "",
    "testing/include/testing/TempDir.h": "",
    "tools/include/tools/Writer.h": "",
}

CASES = [
    ("a layer uses what its row allows", {"apps/app/main.cpp": '#include "world/World.h"\n#include "cli/Options.h"\n'}, []),
    ("headers that are not ours are not checked", {"base/src/A.cpp": '#include "ui_Form.h"\n#include <world/World.h>\n'}, []),
    ("a lower layer includes a higher one",
     {"base/src/Errors.cpp": '#include "base/Errors.h"\n\n#include "world/World.h"\n'},
     ["base/src/Errors.cpp:3: includes world/World.h of world/, which base/ may not use"]),
    ("the deepest row decides: apps/cli is not apps/app", {"apps/cli/src/Options.cpp": '#include "Window.h"\n'},
     ["apps/cli/src/Options.cpp:1: includes Window.h of apps/app/, which apps/cli/ may not use"]),
    ("a bare name is found beside the file first", {"world/src/World.cpp": '#include "Private.h"\n'}, []),
    ("a bare name found elsewhere in the tree", {"world/tests/WorldTest.cpp": '#include "Window.h"\n'},
     ["world/tests/WorldTest.cpp:1: includes Window.h of apps/app/, which world/ may not use"]),
    ("tests may also use testing and tools",
     {"world/tests/WorldTest.cpp": '#include "testing/TempDir.h"\n#include "tools/Writer.h"\n'}, []),
    ("code outside tests may not use testing", {"world/src/World.cpp": '#include "testing/TempDir.h"\n'},
     ["world/src/World.cpp:1: includes testing/TempDir.h of testing/, which world/ may not use"]),
    ("a folder without a row", {"extra/Thing.cpp": "\n"},
     ["extra/Thing.cpp: its folder has no row in the README's layout table"]),
]


def make_tree(root, files):
    for path, text in {"README.md": README, **COMMON, **files}.items():
        os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
        with open(os.path.join(root, path), "w", encoding="utf-8") as f:
            f.write(text)
    subprocess.run(["git", "init", "-q", root], check=True)


class CheckLayersTest(unittest.TestCase):
    def test_cases(self):
        for name, files, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                make_tree(root, files)
                self.assertEqual(check_layers.check(root), expected)

    def test_row_naming_a_folder_without_a_row(self):
        with tempfile.TemporaryDirectory() as root:
            with open(os.path.join(root, "README.md"), "w", encoding="utf-8") as f:
                f.write(README.replace("| `base` |\n| `apps/app/`", "| `base` `plot` |\n| `apps/app/`"))
            with self.assertRaisesRegex(SystemExit, "apps/cli names folders without a row: plot"):
                check_layers.read_table(os.path.join(root, "README.md"))

    def test_the_script_fails_on_a_violation(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {"base/src/A.cpp": '#include "world/World.h"\n'})
            run = subprocess.run([os.path.join(HERE, "..", "check-layers"), root], capture_output=True, text=True)
            self.assertEqual(run.returncode, 1)
            self.assertIn("base/src/A.cpp:1: includes world/World.h", run.stderr)


if __name__ == "__main__":
    unittest.main()
