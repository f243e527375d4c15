"""What the package's tests share: vorlix-sim, the example controllers, small controller and world files."""
import contextlib
import importlib.util
import json
import os
import signal
import subprocess
import sys
import threading

import pytest

VORLIX_SIM = os.environ.get("VORLIX_SIM", "vorlix-sim")
EXAMPLES = os.environ.get("VORLIX_EXAMPLES", os.path.join(os.path.dirname(__file__), "..", "..", "examples",
                                                          "controllers"))
BIN = os.environ.get("VORLIX_BIN", os.path.dirname(VORLIX_SIM))


def example(name):
    """The example controller of that name (a path under the controllers' folder): its path, and its
    module loaded afresh (its own state)."""
    path = os.path.join(EXAMPLES, name)
    found = importlib.util.spec_from_file_location(os.path.basename(name)[:-3], path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return path, module


def calls_from_threads(call, threads):
    """Runs call(seed) on that many threads at once, seeds 0 to threads - 1; what they raised."""
    failures = []

    def run(seed):
        try:
            call(seed)
        except Exception as e:  # noqa: BLE001 - any failure at all is the caller's to see
            failures.append(e)

    workers = [threading.Thread(target=run, args=(seed,)) for seed in range(threads)]
    for t in workers:
        t.start()
    for t in workers:
        t.join()
    return failures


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


# Drives its robot straight on at full speed.
STRAIGHT_ON = "def control(state):\n    return 1, 1\n"


def write_world(folder, robots, name="world.json"):
    """A small world file in folder: a ground slab, a crate logged as "crate" (turned 30 degrees,
    held 20 units up so that it drops), and the robots given; each controller they name is written
    beside it as STRAIGHT_ON. Returns its path."""
    objects = [
        {"Name": "Ground", "Class": "TGLCube", "CubeWidth": 400, "CubeHeight": 10, "CubeDepth": 400,
         "Position": [0, -5, 0], "Body": {"Static": True}},
        {"Name": "Crate1", "Class": "TGLCube", "CubeWidth": 10, "CubeHeight": 10, "CubeDepth": 10,
         "Position": [60, 20, 20], "TurnAngle": 30, "Body": {"Mass": 2, "Log": "crate"}},
    ]
    for robot in robots:
        if "Controller" in robot:
            (folder / robot["Controller"]).write_text(STRAIGHT_ON)
    path = folder / name
    path.write_text(json.dumps({"Scene": {"Objects": objects}, "Robots": robots}))
    return str(path)


# Two robots: "first" at the origin, and "second" 60 to the side, turned to roll toward +Z, with a
# controller in the world file.
TWO_ROBOTS = [{"Name": "first"}, {"Name": "second", "Position": [0, 0, 60], "TurnAngle": 90, "Controller": "go.py"}]


@pytest.fixture
def world(tmp_path):
    return write_world(tmp_path, TWO_ROBOTS)


@contextlib.contextmanager
def ctrl_c_pressed_in(name):
    """Ctrl-C pressed again and again, from another thread, while the block runs, and heard (as
    KeyboardInterrupt, once) only while the main thread is inside a call of the extension's
    function of that name: a KeyboardInterrupt out of the block can then only come from that
    function's own check for signals, since no Python code of the main thread runs inside it."""
    inside = threading.Event()
    heard = []
    done = threading.Event()

    def profile(frame, event, arg):
        if getattr(arg, "__name__", None) == name:
            if event == "c_call":
                inside.set()
            elif event in ("c_return", "c_exception"):
                inside.clear()

    def handler(signum, frame):
        if inside.is_set() and not heard:
            heard.append(signum)
            raise KeyboardInterrupt

    def press():
        while not done.wait(0.005):
            os.kill(os.getpid(), signal.SIGINT)

    previous = signal.signal(signal.SIGINT, handler)
    presser = threading.Thread(target=press)
    sys.setprofile(profile)
    presser.start()
    try:
        yield
    finally:
        sys.setprofile(None)
        done.set()
        presser.join()
        # A press still on its way is heard here, by the handler that ignores it.
        for _ in range(100):
            pass
        signal.signal(signal.SIGINT, previous)
