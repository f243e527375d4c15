"""vorlix.World: driving the bench's world from Python, against vorlix-sim's runs of the same drive."""
import math
import threading

import pytest

import vorlix


def row_text(state):
    """The state's CSV fields as vorlix-sim writes a row."""
    return ",".join(f"{getattr(state, name):.5f}" for name in vorlix.CSV_HEADER.split(","))


def test_frames_of_keys_give_the_rows_of_the_same_script():
    # Frames 1..59 hold S then QE, frames 60..90 nothing: the script's key lines apply from the
    # first frame whose end reaches their time.
    expected = vorlix.run("0 S\n0.5 QE\n1 -\n", duration=1.5).splitlines()[1:]
    w = vorlix.World()
    got = []
    for frame in range(1, 91):
        w.keys("S" if frame < 30 else "QE" if frame < 60 else "-")
        w.frame(1 / 60)
        got.append(row_text(w.state()))
    assert [r.split(",")[1:] for r in got] == [r.split(",")[1:] for r in expected]


def test_commands_equal_to_keys_drive_the_same_way():
    by_keys, by_commands = vorlix.World(), vorlix.World()
    by_keys.keys("qE")
    by_commands.command(1, -1)
    for w in (by_keys, by_commands):
        for _ in range(30):
            w.frame(1 / 60)
    assert vars(by_keys.state()) == vars(by_commands.state())
    assert by_keys.state().chassis_yaw != 0


def test_an_advance_is_a_frame_of_a_fifth_of_its_time_without_the_cap():
    # advance(0.01) is one step, as a frame of 0.002 s is; a long advance is one frame's command
    # and all its steps.
    w = vorlix.World()
    w.keys("S")
    for _ in range(250):
        w.advance(0.01)
    expected = vorlix.run("0 S\n", frame=0.002, duration=0.5).splitlines()[-1]
    assert row_text(w.state()).split(",")[1:] == expected.split(",")[1:]
    assert w.state().time == pytest.approx(0.5)
    w.advance(12.5)
    assert w.state().sim_time == pytest.approx(15, abs=1e-3)
    assert w.state().time == pytest.approx(3)


def test_the_state_tells_how_the_robot_moves():
    w = vorlix.World()
    w.command(0.5, 0.5)
    w.advance(3)
    s = w.state()
    # Forward is toward -X; both wheels turned the same way by about the distance over the radius.
    assert s.chassis_x < -20
    assert s.chassis_velocity[0] < -5
    assert abs(s.chassis_omega[1]) < 0.1
    # Forward turns both hinges toward positive angles, by at least the distance over the radius
    # (more while the tyres slip as the robot speeds up).
    rolled = -s.chassis_x / 5
    for angle in (s.wheel0_angle, s.wheel1_angle):
        assert rolled * 0.95 < angle < rolled * 1.3
    assert s.wheel0_speed == pytest.approx(s.wheel1_speed, rel=0.05)
    assert s.commands == (0.5, 0.5)
    w.command(0, 0)
    w.advance(3)
    s = w.state()
    assert math.hypot(*s.chassis_velocity) < 0.5


def test_reset_puts_the_robot_back():
    w = vorlix.World()
    start = w.state()
    w.command(1, 1)
    w.advance(2)
    assert w.state().chassis_x < start.chassis_x - 10
    w.reset()
    assert (w.state().chassis_x, w.state().chassis_z) == (start.chassis_x, start.chassis_z)
    assert w.state().chassis_yaw == start.chassis_yaw


@pytest.mark.parametrize("call, error, message", [
    (lambda w: w.command(float("nan"), 0), ValueError, "from -1 to 1, not nan"),
    (lambda w: w.command(0, 1.5), ValueError, "from -1 to 1, not 1.5"),
    (lambda w: w.keys("SX"), ValueError, '"X" is not a driving key'),
    (lambda w: w.advance(-1), ValueError, "not negative"),
    (lambda w: w.advance(float("inf")), ValueError, "finite"),
    (lambda w: w.frame(-0.1), ValueError, "not negative"),
    (lambda w: w.frame(2), ValueError, "not one the physics clock runs in full"),
])
def test_bad_calls_raise_and_the_world_goes_on(call, error, message):
    w = vorlix.World()
    with pytest.raises(error, match=message):
        call(w)
    w.command(1, 1)
    w.advance(0.5)
    assert w.state().chassis_x < -1


def test_missing_files_raise_our_error(tmp_path):
    missing = str(tmp_path / "missing")
    cases = [
        (lambda: vorlix.World(scene=missing + ".json"), "missing.json"),
        (lambda: vorlix.World(world=missing + ".json"), r"File not found\(.*missing\.json\)"),
        (lambda: vorlix.run(world=missing + ".json"), r"File not found\(.*missing\.json\)"),
        (lambda: vorlix.World(mesh=missing + ".3ds"), "missing.3ds"),
        (lambda: vorlix.run(missing + ".txt"), r"File not found\(.*missing\.txt\)"),
        (lambda: vorlix.World(robot=missing + ".json"), "missing.json"),
    ]
    for call, message in cases:
        with pytest.raises(vorlix.Error, match=message):
            call()
    assert issubclass(vorlix.Error, RuntimeError)


def test_worlds_step_in_threads_side_by_side():
    # Worlds share nothing: stepping two at once (the GIL is let go while they step) changes neither.
    results = []

    def drive():
        w = vorlix.World()
        w.command(0.3, 0.8)
        w.advance(3)
        results.append(vars(w.state()))

    threads = [threading.Thread(target=drive) for _ in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert len(results) == 2 and results[0] == results[1]
