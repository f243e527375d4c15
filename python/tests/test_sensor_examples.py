"""The example controllers that drive on the robot's sensors, each run in its sample world on the
robot of robots/sensing.json and checked by where the robot went and by what it touched."""
import json
import math
import os

import numpy
import pytest

import vorlix
from conftest import BIN, example, sim_run

ROBOT = os.path.join(BIN, "robots", "sensing.json")
SEED = 1  # the sensors' noise of every run

# The robot's footprint in its frame as rectangles x0, x1, z0, z1: the hull's box, and the wheels
# (radius 5 at x 3, their outer faces 13.5 out) with the hull between them.
FOOTPRINT = [(-16.0, 8.0, -10.0, 10.0), (-2.0, 8.0, -13.5, 13.5)]
HULL_TOP = 11.0


def world_file(name):
    return os.path.join(BIN, "worlds", name)


def drive(tmp_path, world, controller, sim_seconds):
    """The run's CSV and its sensor log as tables: the controller of that name driving the robot
    of sensing.json in the sample world for that long, from vorlix-sim as a user runs it."""
    log = tmp_path / "sensors.csv"
    result = sim_run("--world", world_file(world), "--robot", ROBOT, "--controller", example(controller)[0],
                     "--duration", str(sim_seconds / vorlix.TIME_SCALE), "--seed", str(SEED), "--sensors", str(log))
    assert result.returncode == 0, result.stderr.decode()[-2000:]
    return vorlix.table(result.stdout.decode()), vorlix.table(log.read_text())


def rectangle(x, z, turn, x0, x1, z0, z1):
    """The corners (..., 4, 2) in the ground plane (x, z) of a rectangle x0..x1, z0..z1 of a frame
    at (x, z) turned by turn radians about +Y (right-handed, as a yaw or a TurnAngle)."""
    x, z, turn = (numpy.asarray(v, dtype=float)[..., None] for v in (x, z, turn))
    local_x, local_z = numpy.array([x0, x1, x1, x0]), numpy.array([z0, z0, z1, z1])
    c, s = numpy.cos(turn), numpy.sin(turn)
    return numpy.stack([x + local_x * c + local_z * s, z - local_x * s + local_z * c], axis=-1)


def footprints(run):
    return [rectangle(run.chassis_x, run.chassis_z, numpy.radians(run.chassis_yaw), *part) for part in FOOTPRINT]


def separation(a, b):
    """How far apart rectangles a (rows, 4, 2) and b (4, 2) lie along the axis that parts them
    best, per row: above 0 where they do not touch (a lower bound of their distance)."""
    gaps = []
    for corners in (a, numpy.broadcast_to(b, a.shape)):
        for edge in (1, 3):
            axis = corners[:, edge] - corners[:, 0]
            axis /= numpy.linalg.norm(axis, axis=1, keepdims=True)
            on_a = numpy.einsum("rkd,rd->rk", a, axis)
            on_b = numpy.einsum("kd,rd->rk", b, axis)
            gaps.append(numpy.maximum(on_a.min(1) - on_b.max(1), on_b.min(1) - on_a.max(1)))
    return numpy.max(gaps, axis=0)


def boxes(world):
    """Every box body of the world file that reaches into the hull's height (not the ground, not a
    table's top or a shelf's board above it), by name, as its rectangle's corners."""
    with open(world_file(world)) as text:
        objects = json.load(text)["Scene"]["Objects"]
    found = {}
    for o in objects:
        if o["Class"] != "TGLCube" or "Body" not in o:
            continue
        x, y, z = o["Position"]
        if y + o["CubeHeight"] / 2 <= 0 or y - o["CubeHeight"] / 2 >= HULL_TOP:
            continue
        w, d = o["CubeWidth"] / 2, o["CubeDepth"] / 2
        found[o["Name"]] = rectangle(x, z, math.radians(o.get("TurnAngle", 0)), -w, w, -d, d)
    return found


def closest(run, obstacles):
    """The obstacle the robot came nearest, and its separation then."""
    feet = footprints(run)
    near = {name: min(float(separation(part, corners).min()) for part in feet) for name, corners in obstacles.items()}
    name = min(near, key=near.get)
    return name, near[name]


def readings(log, name):
    return log[log.sensor == name]


def test_the_wall_follower_keeps_its_distance_through_the_bend_and_stops_where_the_wall_ends(tmp_path):
    run, log = drive(tmp_path, "corridor.json", "wall_follower.py", 50)
    # The first leg runs toward -X between walls at z -130 and -70, the second toward +Z between
    # walls at x -170 and -110, open at z 160: the robot follows the wall on its left, 30 away.
    first = (run.chassis_x < 100) & (run.chassis_x > -80)
    second = (run.chassis_z > -20) & (run.chassis_z < 130)
    assert first.sum() > 50 and second.sum() > 50
    assert numpy.abs(run.chassis_z[first] + 100).max() < 2
    assert numpy.abs(run.chassis_x[second] + 140).max() < 2
    # Stopped beyond the walls' end, in the second leg's line.
    assert -150 < run.chassis_x[-1] < -130 and 160 < run.chassis_z[-1] < 180
    assert math.hypot(run.chassis_x[-1] - run.chassis_x[-13], run.chassis_z[-1] - run.chassis_z[-13]) < 0.1
    # Never touching: the walls, and the tunnel's arch (radius 30 over the corridor's middle, from
    # x 0 to 60), as narrow as it is at the hull's top.
    walls = boxes("corridor.json")
    arch = math.sqrt(30 ** 2 - HULL_TOP ** 2)
    walls["TunnelSouth"] = rectangle(30, -100, 0, -30, 30, -arch - 4, -arch)
    walls["TunnelNorth"] = rectangle(30, -100, 0, -30, 30, arch, arch + 4)
    name, gap = closest(run, walls)
    assert gap > 5, f"within {gap} of {name}"
    assert not readings(log, "bumper").value.any()


def test_the_obstacle_avoider_roams_the_crates_for_a_minute_touching_nothing(tmp_path):
    run, log = drive(tmp_path, "crates.json", "obstacle_avoider.py", 60)
    assert run.time[-1] * vorlix.TIME_SCALE == pytest.approx(60, abs=0.1)
    # Roamed: a long way, far from where it started, and it is still in the room (walls 220 away).
    travelled = numpy.hypot(numpy.diff(run.chassis_x), numpy.diff(run.chassis_z)).sum()
    assert travelled > 250
    assert numpy.hypot(run.chassis_x, run.chassis_z).max() > 100
    assert numpy.abs(run.chassis_x[-1]) < 200 and numpy.abs(run.chassis_z[-1]) < 200
    # No crate moved, nothing touched its footprint or its bumper, and it never tipped.
    for crate in (f"crate{k}" for k in range(1, 51)):
        moved = numpy.hypot(run[f"{crate}_x"] - run[f"{crate}_x"][0], run[f"{crate}_z"] - run[f"{crate}_z"][0])
        assert moved.max() < 0.01, crate
    name, gap = closest(run, boxes("crates.json"))
    assert gap > 0.5, f"within {gap} of {name}"
    assert not readings(log, "bumper").value.any()
    assert run.chassis_tilt.max() < 2


def test_bump_and_turn_backs_off_each_press_and_goes_on_inside_the_arena(tmp_path):
    run, log = drive(tmp_path, "arena.json", "bump_and_turn.py", 60)
    bumper = readings(log, "bumper")
    pressed = numpy.flatnonzero(numpy.diff(bumper.value) > 0) + 1
    assert len(pressed) >= 5, bumper.time[pressed]
    ticks = readings(log, "ticks")
    left, right = ticks.value[ticks.index == 0], ticks.value[ticks.index == 1]
    times = ticks.time[ticks.index == 0]
    for at in bumper.time[pressed]:
        # Half a second after each press both wheels have turned back: the robot backs up.
        now, later = numpy.searchsorted(times, [at, at + 0.5])
        assert left[later] < left[now] and right[later] < right[now], at
    # It drove on between the presses and never left the arena (its walls' inner faces 150 out).
    assert numpy.hypot(numpy.diff(run.chassis_x), numpy.diff(run.chassis_z)).sum() > 500
    assert numpy.abs(run.chassis_x).max() < 150 and numpy.abs(run.chassis_z).max() < 150
    assert run.chassis_tilt.max() < 10


def test_dead_reckoning_drives_its_square_and_knows_where_it_is_after_a_minute():
    _, module = example("dead_reckoning.py")
    w = vorlix.World(robot=ROBOT, seed=SEED)
    worst_place = worst_heading = 0.0
    axle = []
    for _ in range(round(60 / module.PERIOD)):
        state = w.state()
        w.command(*module.control(state))
        w.advance(module.PERIOD)
        x, z, yaw = module.estimate()
        worst_place = max(worst_place, math.hypot(x - state.chassis_x, z - state.chassis_z))
        off = yaw - math.radians(state.chassis_yaw)
        worst_heading = max(worst_heading, abs(math.degrees(math.atan2(math.sin(off), math.cos(off)))))
        axle.append(((state.wheel0_x + state.wheel1_x) / 2, (state.wheel0_z + state.wheel1_z) / 2))
    assert worst_place < 1 and worst_heading < 1
    # The axle's middle went round the square, turning right from facing -X, and began a second lap.
    axle = numpy.array(axle)
    side = module.SIDE
    row = 0
    for corner in [(3 - side, 0), (3 - side, side), (3, side), (3, 0), (3 - side / 2, 0)]:
        near = numpy.flatnonzero(numpy.hypot(*(axle[row:] - corner).T) < 5)
        assert near.size, f"never near {corner} after row {row}"
        row += int(near[0])
