"""What the package's tests share: vorlix-sim, the example controllers, and small controller files."""
import os
import subprocess

import pytest

VORLIX_SIM = os.environ.get("VORLIX_SIM", "vorlix-sim")
EXAMPLES = os.environ.get("VORLIX_EXAMPLES", os.path.join(os.path.dirname(__file__), "..", "..", "examples",
                                                          "controllers"))
BIN = os.environ.get("VORLIX_BIN", os.path.dirname(VORLIX_SIM))


def sim_run(*args, stdin=None):
    """vorlix-sim run ARGS..., from the folder that holds the robot's hull mesh."""
    return subprocess.run([VORLIX_SIM, "run", *args], input=stdin, capture_output=True, cwd=BIN, check=False)


@pytest.fixture
def write(tmp_path):
    """Writes text into a file under the test's folder and returns its path."""
    def write(name, text):
        path = tmp_path / name
        path.write_text(text)
        return str(path)
    return write
