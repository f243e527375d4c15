"""A robot's sensors from Python and vorlix-sim: readings, their times, seeds, the log, controllers."""
import json
import math
import os

import numpy
import pytest

import vorlix
from conftest import BIN, STRAIGHT_ON, sim_run

# A wall across the robot's way 100 ahead (its near face at x = -100), and a second robot.
SENSORS = [
    {"Name": "front", "Type": "Range", "Position": [-16, 7, 0], "Period": 0.02, "MaxRange": 200,
     "Noise": {"StdDev": 0.2, "BiasStdDev": 0.1}},
    {"Name": "scan", "Type": "Lidar", "Position": [-4, 12, 0], "Beams": 9, "FieldOfView": 180, "MaxRange": 300},
    {"Name": "bumper", "Type": "Bumper", "Position": [-15, 7, 0], "Size": [4, 8, 22]},
    {"Name": "imu", "Type": "Imu", "Position": [0, 6, 0], "Noise": {"StdDev": 0.01}},
    {"Name": "ticks", "Type": "Encoders", "TicksPerRevolution": 360},
]


@pytest.fixture
def world(tmp_path):
    robot = {"Robot": {"Mass": 15, "WheelsRadius": 5, "WheelsWidth": 2, "WheelsMass": 0.2, "WheelsPosition": 3,
                       "WheelsDistance": 25, "CasterPosition": -10,
                       "Hull": {"File": os.path.join(os.path.abspath(BIN), "robot3.3ds")}, "Sensors": SENSORS}}
    (tmp_path / "sensing.json").write_text(json.dumps(robot))
    objects = [
        {"Name": "Ground", "Class": "TGLCube", "CubeWidth": 600, "CubeHeight": 10, "CubeDepth": 600,
         "Position": [0, -5, 0], "Body": {"Static": True}},
        {"Name": "Wall", "Class": "TGLCube", "CubeWidth": 4, "CubeHeight": 30, "CubeDepth": 200,
         "Position": [-102, 15, 0], "Body": {"Static": True}},
    ]
    robots = [{"Name": "robot", "File": "sensing.json"},
              {"Name": "other", "File": "sensing.json", "Position": [0, 0, 150]}]
    path = tmp_path / "world.json"
    path.write_text(json.dumps({"Scene": {"Objects": objects}, "Robots": robots, "Seed": 7}))
    return str(path)


def logged(world, tmp_path, *args, frame="0.016666666666666666", name="log.csv"):
    """The sensor log of a run of 1.5 s of simulated time, the first robot driven straight on by a
    controller, the other braked."""
    (tmp_path / "ahead.py").write_text(STRAIGHT_ON)
    log = str(tmp_path / name)
    result = sim_run("--world", world, "--frame", frame, "--sensors", log, "--controller", str(tmp_path / "ahead.py"),
                     "--duration", "0.3", *args)
    assert result.returncode == 0, result.stderr.decode()[-2000:]
    with open(log) as text:
        return text.read()


def test_the_log_is_the_same_whatever_the_frames_and_a_seed_changes_it(world, tmp_path):
    at60 = logged(world, tmp_path)
    assert at60.startswith("time,sensor,index,value\n0,front,0,")
    assert logged(world, tmp_path, frame="0.05", name="at20.csv") == at60
    assert logged(world, tmp_path, "--seed", "7", name="again.csv") == at60
    reseeded = logged(world, tmp_path, "--seed", "8", name="other.csv")
    assert reseeded != at60
    t = vorlix.table(at60)
    # Every sensor of each robot, the other's under its name; the range finder every 0.02 s.
    assert set(t.sensor) == {f"{robot}{name}" for robot in ("", "other/")
                             for name in ("front", "scan", "bumper", "imu", "ticks")}
    front = t[t.sensor == "front"]
    assert numpy.allclose(numpy.diff(front.time), 0.02)
    # Noise is its own for each robot and never touches an encoder's whole ticks.
    assert not numpy.array_equal(front.value, t[t.sensor == "other/front"].value)
    assert numpy.array_equal(t[t.sensor == "ticks"].value, numpy.round(t[t.sensor == "ticks"].value))


def test_a_world_reads_what_vorlix_sim_logs_at_the_same_instant(world, tmp_path):
    t = vorlix.table(logged(world, tmp_path))
    w = vorlix.World(world=world)
    assert w.seed == 7
    w.command(1, 1)
    w.advance(1.5)  # as the controller drives it, from its first call at time 0
    readings, times = w.sensors(), w.sensor_times()
    assert times == {"front": 1.5, "scan": 1.5, "bumper": 1.5, "imu": 1.5, "ticks": 1.5}
    for name, value in readings.items():
        row = t[(t.sensor == name) & (t.time == 1.5)]
        assert list(numpy.atleast_1d(numpy.hstack([value.gyro, value.accel, value.heading]) if name == "imu"
                                     else value)) == list(row.value), name
    assert isinstance(readings["front"], float) and isinstance(readings["bumper"], int)
    assert readings["scan"].shape == (9,) and isinstance(readings["ticks"], list)
    state = w.state()
    assert state.sensor_times == times and state.sensors["ticks"] == readings["ticks"]
    # Beam angles from the lidar's direction: a half turn from the robot's left (-Z) to its right (+Z).
    assert w.sensor_angles("scan") == pytest.approx(numpy.linspace(-math.pi / 2, math.pi / 2, 9))
    with pytest.raises(ValueError, match='no sensor is named "nose"'):
        w.sensors(), w.sensor_angles("nose")


def test_the_wall_ahead_and_nothing_beside(world):
    w = vorlix.World(world=world, seed=1)
    scan = w.sensors()["scan"]
    # The middle beam points ahead at the wall's face, 96 from the lidar; the outer ones see nothing.
    assert scan[4] == pytest.approx(96, abs=1e-3)
    assert scan[0] == scan[8] == math.inf
    imu = w.sensors()["imu"]
    assert imu.accel[1] == pytest.approx(9.81, abs=0.05) and abs(imu.heading) < 0.05
    with pytest.raises(ValueError, match="seed"):
        vorlix.World(world=world, seed=-1)


def test_sensors_by_name_are_those_readings_in_that_order(world):
    w = vorlix.World(world=world, seed=1)
    w.advance(0.3)
    every = w.sensors()
    chosen = w.sensors(names=["imu", "scan"])
    assert list(chosen) == ["imu", "scan"]
    assert chosen["scan"].tobytes() == every["scan"].tobytes()
    assert chosen["imu"].accel.tobytes() == every["imu"].accel.tobytes()
    with pytest.raises(ValueError, match='no sensor is named "sonar"'):
        w.sensors(names=["scan", "sonar"])


def test_a_controller_is_called_at_its_period_with_its_sensors(world, write, tmp_path):
    calls = tmp_path / "calls.txt"
    controller = write("reader.py", f"""PERIOD = 0.1
def control(state):
    with open({str(calls)!r}, "a") as out:
        out.write(f"{{state.sim_time}} {{state.sensor_times['scan']}} {{len(state.sensors['scan'])}}\\n")
    return 0.5, 0.5
""")
    result = sim_run("--world", world, "--controller", controller, "--duration", "0.2")
    assert result.returncode == 0, result.stderr.decode()[-2000:]
    lines = [line.split() for line in calls.read_text().splitlines()]
    assert [float(line[0]) for line in lines] == pytest.approx([0.1 * i for i in range(10)])
    assert all(line[0] == line[1] and line[2] == "9" for line in lines)
    bad = sim_run("--world", world, "--controller", write("bad.py", "PERIOD = 0.001\ndef control(s):\n  return 0, 0\n"))
    assert bad.returncode == 1 and b"PERIOD is 0.001" in bad.stderr
