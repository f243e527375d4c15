"""A world file's robots and bodies from Python: World(world=), run(world=) and their errors."""
import json
import math
import os

import pytest

import vorlix
from conftest import sim_run, write_world

# The first robot's columns (chassis_x ... wheel1_z), as every robot has them.
ROBOT_COLUMNS = vorlix.CSV_HEADER.split(",")[1:12]
HEADER = ",".join(["time", *ROBOT_COLUMNS, *("second_" + c for c in ROBOT_COLUMNS), "crate_x", "crate_y", "crate_z"])


def poses(w):
    """Every robot's channels and every body's pose, by name."""
    flat = {f"{name}.{c}": getattr(w.state(robot=name), c) for name in w.robots for c in ROBOT_COLUMNS}
    flat.update({f"{log}.{k}": v for log, pose in w.bodies().items() for k, v in pose.items()})
    return flat


def test_each_robot_has_its_state_and_each_moving_body_its_pose(world):
    w = vorlix.World(world=world)
    assert w.robots == ["first", "second"]
    assert w.csv_header == HEADER
    first, second = w.state(), w.state(robot="second")
    assert vars(w.state(robot="first")) == vars(first)
    assert (first.chassis_x, first.chassis_z, first.chassis_yaw) == (0, 0, 0)
    # Under the first robot's names, at its own start: turned a quarter toward +Z.
    assert (second.chassis_x, second.chassis_z) == (0, 60)
    assert second.chassis_yaw == pytest.approx(90)
    assert (second.wheel0_x, second.wheel0_z) == pytest.approx((-12.5, 57))
    assert first.crate_y == second.crate_y == 20
    # TurnAngle 30: a turn of 30 degrees about +Y.
    half = math.radians(15)
    assert w.bodies() == {"crate": pytest.approx({"x": 60, "y": 20, "z": 20, "qw": math.cos(half), "qx": 0,
                                                  "qy": math.sin(half), "qz": 0}, abs=1e-6)}


def test_a_command_drives_only_its_robot_and_reset_puts_everything_back(world):
    w = vorlix.World(world=world)
    start = poses(w)
    # The world file's controller does not run in a World: without a command nothing moves.
    w.advance(1)
    assert w.state(robot="second").chassis_z == pytest.approx(60, abs=0.01)
    w.command(1, 1, robot="second")
    w.advance(2)
    first, second = w.state(), w.state(robot="second")
    assert second.chassis_z > 80 and abs(second.chassis_x) < 1
    assert (first.commands, second.commands, w.commands) == ((0, 0), (1, 1), (0, 0))
    assert math.hypot(first.chassis_x, first.chassis_z) < 0.01
    assert w.bodies()["crate"]["y"] < 10  # dropped onto the ground
    w.reset()
    assert poses(w) == pytest.approx(start, abs=1e-6)


def test_run_drives_by_the_world_files_controller_as_vorlix_sim_does(world):
    csv = vorlix.run(world=world, duration=1)
    sim = sim_run("--world", world, "--duration", "1")
    assert sim.returncode == 0, sim.stderr
    assert csv.encode() == sim.stdout
    t = vorlix.table(csv)
    assert ",".join(t.dtype.names) == HEADER
    assert t.second_chassis_z[-1] > 80 and abs(t.chassis_x[-1]) < 0.01
    assert t.crate_y[0] < 20 and t.crate_y[-1] < 6
    # Without a script or a duration the world's controllers drive for 10 s.
    assert vorlix.table(vorlix.run(world=world)).time[-1] == 10
    # The run's controller drives the first robot, the world file's the second.
    both = vorlix.table(vorlix.run(world=world, duration=1, controller=os.path.join(os.path.dirname(world), "go.py")))
    assert both.chassis_x[-1] < -20 and both.second_chassis_z[-1] == t.second_chassis_z[-1]


@pytest.mark.parametrize("call, message", [
    (lambda w: w.state(robot="third"), r'no robot is named "third" \(the world has "first", "second"\)'),
    (lambda w: w.command(1, 1, robot="First"), 'no robot is named "First"'),
])
def test_a_robot_the_world_has_not_is_a_value_error(world, call, message):
    with pytest.raises(ValueError, match=message):
        call(vorlix.World(world=world))


@pytest.mark.parametrize("robots, message", [
    ([{"Name": "first"}, {"Controller": "gone.py"}], r"world.json: Robots\[1\].Controller: File not found"),
    ([{"Name": "first robot"}], r"world.json: Robots\[0\].Name: .* is not a column prefix"),
    ([{"Name": "first"}, {"Name": "first"}], r'world.json: Robots\[1\].Name: a second robot is named "first"'),
])
def test_a_bad_world_file_is_our_error_naming_the_file_and_field(tmp_path, robots, message):
    path = write_world(tmp_path, robots)
    (tmp_path / "gone.py").unlink(missing_ok=True)
    for call in (lambda: vorlix.World(world=path), lambda: vorlix.run(world=path, duration=1),
                 lambda: vorlix.run(world=path)):
        with pytest.raises(vorlix.Error, match=message):
            call()


def test_a_run_that_nothing_drives_is_a_value_error(tmp_path):
    alone = write_world(tmp_path, [{"Name": "alone"}])
    for kwargs in ({}, {"world": alone}, {"world": alone, "duration": 1}):
        with pytest.raises(ValueError, match="a drive needs a script, a controller or both"):
            vorlix.run(**kwargs)


def test_a_world_file_given_as_a_pipe_is_read_once_even_when_its_controllers_alone_drive(tmp_path, world):
    # The controllers that drive are known from the one reading of the run; the file names them by
    # absolute path, as a pipe has no folder for them to lie beside.
    text = open(world).read().replace('"go.py"', json.dumps(str(tmp_path / "go.py")))
    expected = vorlix.run(world=write_text(tmp_path / "plain.json", text))
    read, written = os.pipe()
    os.write(written, text.encode())
    os.close(written)
    try:
        assert vorlix.run(world=f"/dev/fd/{read}") == expected
    finally:
        os.close(read)


def write_text(path, text):
    path.write_text(text)
    return str(path)
