"""vorlix.World: driving the bench's world from Python, against vorlix-sim's runs of the same drive."""
import math
import threading

import pytest

import vorlix
from conftest import calls_from_threads, ctrl_c_pressed_in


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
    (lambda w: w.keys("SX"), ValueError, 'keys "SX": "X" is not a driving key'),
    # Values shown escaped, whole: neither cut at a NUL nor lost to a byte that does not decode.
    (lambda w: w.keys("\u00e9"), ValueError, r'^keys "\\u00e9": "\\u00e9" is not a driving key \(A, Q, E, D, Z, S\)$'),
    (lambda w: w.keys("Q\0"), ValueError, r'^keys "Q\\x00": "\\x00" is not a driving key'),
    (lambda w: w.keys("Q\U0001F600\n"), ValueError, r'^keys "Q\\U0001f600\\n": "\\U0001f600" is not'),
    (lambda w: w.state(robot="r\0\u00e9"), ValueError, r'^no robot is named "r\\x00\\u00e9" \(the world has "robot"\)$'),
    (lambda w: w.advance(-1), ValueError, "not negative"),
    (lambda w: w.advance(float("inf")), ValueError, "finite"),
    (lambda w: w.advance(1e14), ValueError, r"an advance of 1e\+14 s takes 1e\+16 steps of 0.01 s, more than can be "
                                            r"counted \(at most 2\^53 steps, 9.0072e\+13 s\)"),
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


def test_missing_and_wrong_paths_are_named(tmp_path):
    cases = [
        (lambda: vorlix.World(world="real.json\0more"), ValueError, r"^world 'real.json\\x00more': a path holds no NUL"),
        (lambda: vorlix.run("0 S\n", controller="c\0.py"), ValueError, r"^controller 'c\\x00.py'"),
        (lambda: vorlix.run("a\0b"), ValueError, r"^script 'a\\x00b'"),
        (lambda: vorlix.run("0 S\n", frame="fast"), ValueError, r"^frame 'fast': not a number of seconds"),
        # A name that is not UTF-8 reaches the system as its bytes and the message whole.
        (lambda: vorlix.World(world=tmp_path / "\udcff.json"), vorlix.Error, r"File not found\(.*/\\xff\.json\)"),
        (lambda: vorlix.run("0 S\n", controller=bytes(tmp_path) + b"/\xfe.py"), vorlix.Error, r"\\xfe\.py"),
    ]
    for call, error, message in cases:
        with pytest.raises(error, match=message):
            call()


@pytest.mark.parametrize("threads", [2, 4, 8])
def test_one_world_driven_from_threads_at_once_takes_their_calls_one_at_a_time(threads):
    # Every thread gives the same calls, so that in whatever order they are taken one at a time,
    # the world ends where one thread giving them all would have left it.
    def drive(w):
        for _ in range(6):
            w.command(0.3, 0.8)
            w.advance(0.25)
            w.state()
            w.bodies()
            assert 0 < w.time

    together = vorlix.World()
    workers = [threading.Thread(target=drive, args=(together,)) for _ in range(threads)]
    for t in workers:
        t.start()
    for t in workers:
        t.join()
    alone = vorlix.World()
    for _ in range(threads):
        drive(alone)
    assert vars(together.state()) == vars(alone.state())
    assert together.bodies() == alone.bodies()
    assert together.state().sim_time == pytest.approx(threads * 1.5)


def test_calls_of_every_kind_from_threads_at_once_leave_a_world_that_goes_on():
    w = vorlix.World()
    def mixed(seed):
        for i in range(40):
            [lambda: w.command(0.5, -0.5), lambda: w.keys("QE"), lambda: w.frame(1 / 60), lambda: w.advance(0.05),
             w.reset, w.state, w.bodies, lambda: (w.time, w.commands)][(seed + i) % 8]()

    assert calls_from_threads(mixed, 8) == []
    # 5 frames of 1/60 s and 5 advances of 0.05 s per thread, whatever the order.
    assert w.time == pytest.approx(8 * 5 * (1 / 60 + 0.05 / vorlix.TIME_SCALE))
    w.command(1, 1)
    w.advance(1)
    assert all(math.isfinite(value) for value in vars(w.state()).values() if isinstance(value, float))


@pytest.mark.parametrize("call, name", [
    (lambda w: w.advance(1e12), "advance"),
    (lambda w: [w.frame(1) for _ in iter(int, 1)], "frame"),
    (lambda w: vorlix.run("0 S\n", duration=1e9, long_run=True), "run"),
])
def test_ctrl_c_stops_a_long_advance_or_run_with_keyboard_interrupt(call, name):
    w = vorlix.World()
    w.command(1, 1)
    with ctrl_c_pressed_in(name):
        with pytest.raises(KeyboardInterrupt):
            call(w)
    if name != "run":
        # Stopped where it got to, the time with it; the world goes on from there.
        reached = w.state()
        assert 0 < reached.sim_time < 1e12
        # A frame's steps are single-precision floats: five simulated seconds of them add up to
        # 4.99998, so whole frames and simulated time agree to some parts in a million.
        assert w.time == pytest.approx(reached.sim_time / vorlix.TIME_SCALE, rel=1e-5)
    w.advance(1)
    assert w.state().chassis_x < -1


def csv_of(header, rows):
    return "\n".join([header] + [",".join(str(v) for v in row) for row in rows]) + "\n"


WIDTH = len(vorlix.CSV_HEADER.split(","))


@pytest.mark.parametrize("text, message", [
    # Every row one column too many or too few would read as other columns without a word.
    (csv_of(vorlix.CSV_HEADER, [range(WIDTH + 1)] * WIDTH), rf"^not a run's CSV: line 2 has {WIDTH + 1} columns, the "
                                                            rf"header has {WIDTH}$"),
    (csv_of(vorlix.CSV_HEADER, [range(WIDTH - 1)] * WIDTH), rf"line 2 has {WIDTH - 1} columns, the header has {WIDTH}$"),
    (csv_of(vorlix.CSV_HEADER, [range(WIDTH)] * 3 + [range(WIDTH + 1)]), rf"line 5 has {WIDTH + 1} columns"),
    (csv_of(vorlix.CSV_HEADER, [range(WIDTH), []]), "line 3 is empty"),
    (csv_of(vorlix.CSV_HEADER, [range(WIDTH), [0] * (WIDTH - 1) + ["zz"]]), "^not a run's CSV: line 3: ball_z is 'zz', "
                                                                             "not a number$"),
    (csv_of(vorlix.CSV_HEADER, [["#"] + [0] * (WIDTH - 1)]), "line 2: time is '#'"),
    (csv_of("time,x,x", [[0, 1, 2]]), "^not a run's CSV: line 1 names the column 'x' twice$"),
    (csv_of("time,\u00e9\0", [[0, 1]]), r"^not a run's CSV: line 1, 'time,\\xe9\\x00', is not a header"),
    ("", "line 1, '', is not a header"),
])
def test_a_table_that_is_not_a_runs_csv_raises_naming_its_line(text, message):
    with pytest.raises(ValueError, match=message):
        vorlix.table(text)


def test_a_table_reads_every_row_of_a_run():
    csv = vorlix.run("0 S\n", duration=0.5)
    table = vorlix.table(csv)
    assert len(table) == 30 and table.dtype.names == tuple(vorlix.CSV_HEADER.split(","))
    assert vorlix.table(csv.encode())[-1] == table[-1]
    assert len(vorlix.table(vorlix.CSV_HEADER + "\n")) == 0
