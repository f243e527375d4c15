"""Episodes: World.restart() against a new World, snapshot() and restore() branching a run."""
import json
import os
import shutil
import threading

import numpy
import pytest

import vorlix
from conftest import BIN, calls_from_threads, ctrl_c_pressed_in


def sensing_maze(seed=None):
    return vorlix.World(world=os.path.join(BIN, "worlds", "maze.json"),
                        robot=os.path.join(BIN, "robots", "sensing.json"), seed=seed)


def fingerprint(value):
    """A value with every number as its exact bits, so that equal fingerprints are equal bytes."""
    if isinstance(value, numpy.ndarray):
        return (value.dtype.str, value.shape, value.tobytes())
    if isinstance(value, float):
        return value.hex()
    if isinstance(value, dict):
        return tuple((key, fingerprint(item)) for key, item in value.items())
    if isinstance(value, (tuple, list)):
        return tuple(fingerprint(item) for item in value)
    if hasattr(value, "__dict__"):
        return fingerprint(vars(value))
    return value


def keys_episode(w, steps=60):
    """The stock world driven by keys in frames: forward, a pivot, into the ball's side, nothing."""
    trace = []
    for i in range(steps):
        w.keys("QE" if i < 20 else "QD" if i < 35 else "AE" if i < 50 else "-")
        w.frame(1 / 60)
        trace.append(fingerprint((w.state(), w.bodies())))
    return trace


def sensing_episode(w, steps=60):
    """The sensing robot in the maze on commands, in advances that end between steps and sensor
    periods, with its readings at every call."""
    trace = []
    for i in range(steps):
        w.command(1, 0.6) if i % 20 < 12 else w.command(-0.4, 0.9)
        w.advance(0.037)
        trace.append(fingerprint(w.state()))
    return trace


def camera_maze():
    return vorlix.World(world=os.path.join(BIN, "worlds", "maze.json"), robot=os.path.join(BIN, "robots", "camera.json"))


EPISODES = [
    pytest.param(vorlix.World, keys_episode, id="stock world, keys"),
    pytest.param(lambda: sensing_maze(seed=5), sensing_episode, id="maze, sensing robot, noise"),
    # The pictures too, drawn after a restart on the renderer the world made first.
    pytest.param(camera_maze, lambda w, steps=12: sensing_episode(w, steps), id="maze, camera"),
]


@pytest.mark.parametrize("make, episode", EPISODES)
def test_an_episode_after_restart_is_the_episode_of_a_new_world(make, episode):
    w = make()
    first = episode(w)
    # Leave it mid-step, braked against a wall, reset and with keys held: nothing of it may remain.
    w.keys("QE")
    w.advance(2.345)
    w.reset()
    w.restart()
    assert w.time == 0 and w.commands == (0, 0)
    assert episode(w) == first == episode(make())
    assert first[0] != first[-1]


def test_a_restart_builds_the_world_from_the_files_as_they_were_read(tmp_path):
    for name in ("worlds/maze.json", "robots/sensing.json", "robot3.3ds"):
        (tmp_path / name).parent.mkdir(exist_ok=True)
        shutil.copy(os.path.join(BIN, name), tmp_path / name)
    world, robot = str(tmp_path / "worlds/maze.json"), str(tmp_path / "robots/sensing.json")
    w = vorlix.World(world=world, robot=robot, seed=5)
    first = sensing_episode(w, 20)
    (tmp_path / "worlds/maze.json").write_text("not a world")
    os.remove(robot)
    os.remove(tmp_path / "robot3.3ds")
    w.restart()
    assert sensing_episode(w, 20) == first == sensing_episode(sensing_maze(seed=5), 20)


def test_a_world_read_from_a_pipe_restarts():
    ground = {"Name": "Ground", "Class": "TGLCube", "CubeWidth": 400, "CubeHeight": 10, "CubeDepth": 400,
              "Position": [0, -5, 0], "Body": {"Static": True}}
    crate = {"Name": "Crate", "Class": "TGLCube", "CubeWidth": 10, "CubeHeight": 10, "CubeDepth": 10,
             "Position": [40, 30, 0], "Body": {"Mass": 2, "Log": "crate"}}
    text = json.dumps({"Scene": {"Objects": [ground, crate]}, "Robots": [{"Name": "robot"}]}).encode()
    read, write = os.pipe()
    writer = threading.Thread(target=lambda: (os.write(write, text), os.close(write)))
    writer.start()
    try:
        w = vorlix.World(world=f"/dev/fd/{read}", mesh=os.path.join(BIN, "robot3.3ds"))
    finally:
        writer.join()
        os.close(read)
    first = keys_episode(w)
    w.restart()
    assert keys_episode(w) == first
    assert w.bodies()["crate"]["y"] < 10  # it fell


def test_restart_with_a_seed_is_a_new_world_of_that_seed():
    w = sensing_maze(seed=5)
    sensing_episode(w, 10)
    w.restart(seed=9)
    assert w.seed == 9
    reseeded = sensing_episode(w, 20)
    assert reseeded == sensing_episode(sensing_maze(seed=9), 20)
    assert reseeded != sensing_episode(sensing_maze(seed=5), 20)
    # Without a seed it keeps the one it has now.
    w.restart()
    assert w.seed == 9 and sensing_episode(w, 20) == reseeded
    with pytest.raises(ValueError, match="seed"):
        w.restart(seed=-1)


@pytest.mark.parametrize("make, episode", EPISODES)
def test_a_restored_snapshot_runs_on_as_the_run_did_after_it(make, episode):
    w = make()
    w.restart(seed=11)
    episode(w, 25)
    w.reset()
    w.frame(0.007)  # on the fixed clock, part of a step carried into the next call
    snapshot = w.snapshot()
    at_snapshot = fingerprint(w.state())
    after = episode(w)
    # Another seed, another run: the snapshot still brings back its own.
    w.restart(seed=12)
    episode(w, 10)
    w.restore(snapshot)
    assert w.seed == 11
    assert fingerprint(w.state()) == at_snapshot
    assert episode(w) == after
    # Taken again after a restore, and restored twice.
    w.restore(snapshot)
    assert episode(w) == after


def test_a_restore_gives_each_robot_its_own_commands_again(world):
    w = vorlix.World(world=world, mesh=os.path.join(BIN, "robot3.3ds"))
    w.command(0.3, 1, robot="second")
    w.command(1, 1)
    w.advance(0.5)
    snapshot = w.snapshot()
    w.advance(1)
    after = fingerprint((w.state(), w.state(robot="second"), w.bodies()))
    w.command(-1, 1, robot="second")
    w.restore(snapshot)
    w.advance(1)
    assert fingerprint((w.state(), w.state(robot="second"), w.bodies())) == after


def test_a_snapshot_after_an_interrupted_advance_restores_where_it_stopped():
    w = vorlix.World()
    w.command(1, 0.5)
    with ctrl_c_pressed_in("advance"):
        with pytest.raises(KeyboardInterrupt):
            w.advance(1e6)
    stopped = w.state()
    assert 0 < stopped.sim_time < 1e6
    snapshot = w.snapshot()
    after = keys_episode(w, 10)
    w.restore(snapshot)
    assert fingerprint(w.state()) == fingerprint(stopped)
    assert keys_episode(w, 10) == after


def test_ctrl_c_stops_a_long_restore_where_it_got_to_and_the_world_goes_on_from_there():
    w = vorlix.World()
    w.command(1, 0.5)
    w.advance(60)
    end, at_end = w.snapshot(), fingerprint(w.state())
    with ctrl_c_pressed_in("restore"):
        with pytest.raises(KeyboardInterrupt):
            w.restore(end)
    stopped = fingerprint(w.state())
    assert 0 < w.state().sim_time < 59
    partway = w.snapshot()
    w.restore(end)
    assert fingerprint(w.state()) == at_end
    w.restore(partway)
    assert fingerprint(w.state()) == stopped


def test_a_snapshot_of_another_world_is_refused():
    w, other = vorlix.World(), vorlix.World()
    w.advance(0.5)
    with pytest.raises(ValueError, match="only into the World it was taken of"):
        other.restore(w.snapshot())
    assert other.state().sim_time == 0
    with pytest.raises(TypeError):
        w.restore("a snapshot")


def test_reset_world_keeps_time_velocities_and_commands_where_restart_does_not():
    w = vorlix.World()
    w.command(1, 1)
    w.advance(2)
    w.reset()
    s = w.state()
    assert (s.chassis_x, s.chassis_z) == pytest.approx((0, 0), abs=1)
    assert s.sim_time == pytest.approx(2) and s.commands == (1, 1)
    assert s.chassis_velocity[0] < -5 and s.wheel0_angle > 1
    w.restart()
    assert fingerprint(w.state()) == fingerprint(vorlix.World().state())


def test_restarts_snapshots_and_restores_from_threads_at_once_leave_a_world_that_restarts_alike():
    w = sensing_maze(seed=5)
    snapshots = [w.snapshot()]

    def mixed(seed):
        for i in range(30):
            [lambda: w.command(0.5, 1), lambda: w.advance(0.05), lambda: snapshots.append(w.snapshot()),
             lambda: w.restore(snapshots[-1]), lambda: w.restart(seed=5 + i % 2), w.state,
             lambda: (w.robots, w.csv_header, w.seed, w.sensor_angles("scan"))][(seed + i) % 7]()

    assert calls_from_threads(mixed, 6) == []
    w.restart(seed=5)
    assert sensing_episode(w, 10) == sensing_episode(sensing_maze(seed=5), 10)
