"""vorlix.run against vorlix-sim run, and Python controllers headless."""
import os

import pytest

import vorlix
from conftest import BIN, EXAMPLES, sim_run

SCRIPT = "0 S\n0.75 QD\n1.5 reset\n1.5 Z\n2.25 -\n"
RECORDING = (f"# recorded\nframe 0.016 S\nframe 0.017000000000000001 S\n{0.016 + 0.017000000000000001!r} reset\n"
             "wheels 0.02 0.300000012 -0.800000012\nwheels 0.015 1 0\nframe 0.4 -\n")


@pytest.mark.parametrize("script, options, kwargs", [
    (SCRIPT, [], {}),
    (SCRIPT, ["--frame", "0.01"], {"frame": 0.01}),
    (SCRIPT, ["--frame", "0.05", "--duration", "4"], {"frame": 0.05, "duration": 4}),
    ("0 S\n2 Q\n3 -\n", ["--frame", "1"], {"frame": 1}),
    ("# nothing held\n", ["--duration", "0.5"], {"duration": 0.5}),
])
def test_run_prints_what_vorlix_sim_prints(write, script, options, kwargs):
    path = write("drive.txt", script)
    sim = sim_run(*options, path)
    assert sim.returncode == 0, sim.stderr
    assert vorlix.run(path, **kwargs).encode() == sim.stdout
    assert vorlix.run(script, **kwargs).encode() == sim.stdout


def test_a_recording_with_controlled_frames_replays_as_vorlix_sim_does(write):
    path = write("drive.txt", RECORDING)
    sim = sim_run(path)
    assert vorlix.run(path).encode() == sim.stdout
    for wrong in ("frame", "duration"):
        with pytest.raises(ValueError, match=f"{wrong} does not apply to a recording"):
            vorlix.run(path, **{wrong: 0.01})
    # The commanded frames are the commands given to a world frame by frame.
    w = vorlix.World()
    for keys, frame in (("S", 0.016), ("S", 0.017000000000000001)):
        w.keys(keys)
        w.frame(frame)
    w.reset()
    for left, right, frame in ((0.3, -0.8, 0.02), (1, 0, 0.015)):
        w.command(left, right)
        w.frame(frame)
    w.keys("-")
    w.frame(0.4)
    last = vorlix.table(sim.stdout.decode())[-1]
    for name in vorlix.CSV_HEADER.split(",")[1:]:
        assert f"{getattr(w.state(), name):.5f}" == f"{last[name]:.5f}", name


@pytest.mark.parametrize("robot", ["round.json", "long.json"])
def test_a_robot_file_runs_the_same_in_vorlix_sim_and_in_python(write, robot):
    path = write("drive.txt", "0 S\n1 QE\n2 -\n")
    robot_path = os.path.join(BIN, "robots", robot)
    sim = sim_run("--robot", robot_path, path)
    assert sim.returncode == 0, sim.stderr
    assert vorlix.run(path, robot=robot_path).encode() == sim.stdout
    world = vorlix.World(robot=robot_path)
    world.keys("S")
    world.advance(2)
    stock = vorlix.World()
    stock.keys("S")
    stock.advance(2)
    assert world.state().chassis_x != pytest.approx(stock.state().chassis_x, abs=1)


def test_a_controller_runs_the_same_in_vorlix_sim_and_in_python():
    controller = os.path.join(EXAMPLES, "go_to_point.py")
    sim = sim_run("--controller", controller, "--duration", "3")
    assert sim.returncode == 0, sim.stderr
    assert vorlix.run(controller=controller, duration=3).encode() == sim.stdout


def test_held_keys_override_the_controller(write):
    forward = write("forward.py", "def control(state):\n    return 1, 1\n")
    x = vorlix.table(vorlix.run("0 Z\n0.3 -\n", controller=forward, duration=1.5)).chassis_x
    # Backward (toward +X, short of the pillar) while Z is held, then forward.
    assert x[16] > 5
    assert x[-1] < x[16] - 20


RAISING = """\
def control(state):
    if state.time > 0.5:
        return 1 / 0
    return 0.5, 0.5
"""


def test_a_raising_controller_stops_the_run_with_its_traceback(write):
    path = write("raising.py", RAISING)
    sim = sim_run("--controller", path)
    assert sim.returncode == 1
    err = sim.stderr.decode()
    assert "the controller raising.py failed" in err
    assert "Traceback (most recent call last)" in err and 'line 3, in control' in err
    assert "ZeroDivisionError: division by zero" in err
    # In Python the controller's own exception comes through.
    with pytest.raises(ZeroDivisionError):
        vorlix.run(controller=path)


@pytest.mark.parametrize("source, message", [
    ("def control(state):\n    return 0.5\n", r"returned 0.5 from control\(state\), not \(left, right\)"),
    ("def control(state):\n    return 2, 0\n", r"returned \(2, 0\)"),
    ("def control(state):\n    return float('nan'), 0\n", r"returned \(nan, 0\)"),
    ("def control(state):\n    return 'ab'\n", r"returned 'ab'"),
    ("x = 1\n", r"defines no function control\(state\)"),
])
def test_a_controller_that_returns_no_commands_is_an_error(write, source, message):
    path = write("bad.py", source)
    with pytest.raises(vorlix.Error, match=message):
        vorlix.run(controller=path)
    sim = sim_run("--controller", path)
    assert sim.returncode == 1 and b"bad.py" in sim.stderr


def test_a_missing_controller_file_is_named(tmp_path):
    missing = str(tmp_path / "none.py")
    with pytest.raises(vorlix.Error, match="none.py: cannot open"):
        vorlix.run(controller=missing)
    sim = sim_run("--controller", missing)
    assert sim.returncode == 1 and b"none.py: cannot open (No such file or directory)" in sim.stderr
