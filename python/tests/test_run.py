"""vorlix.run against vorlix-sim run, and Python controllers headless."""
import os
import subprocess
import threading

import pytest

import vorlix
from conftest import BIN, EXAMPLES, STRAIGHT_ON, VORLIX_SIM, sim_run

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


# Results whose reading raises: their class is defined before control(state).
RESULTS = """\
class Raising:
    def __len__(self):
        return 2
    def __getitem__(self, i):
        raise ZeroDivisionError("no item")

class LengthRaising(Raising):
    def __len__(self):
        raise OverflowError("no length")

class Words(Raising):
    def __getitem__(self, i):
        return "one"

class NoFloat:
    def __float__(self):
        raise RuntimeError("no float")

class IterableOnly:
    def __iter__(self):
        raise RuntimeError("no iteration")

class BadRepr(Raising):
    def __repr__(self):
        raise RuntimeError("no repr")

import numpy
"""


@pytest.mark.parametrize("result, message", [
    ("0.5", r"returned 0.5 from control\(state\), not \(left, right\): two numbers from -1 to 1 \(its type, float, "
            r"is not a sequence\)$"),
    ("2, 0", r"returned \(2, 0\) .*\(its item 0 is 2\)$"),
    ("0, float('nan')", r"returned \(0, nan\) .*\(its item 1 is nan\)$"),
    ("'ab'", r"returned 'ab' .*\(its type, str, is not a sequence\)$"),
    ("b'ab'", r"\(its type, bytes, is not a sequence\)$"),
    ("{0: 1, 1: 1}", r"returned \{0: 1, 1: 1\} .*\(its type, dict, is not a sequence\)$"),
    ("(x for x in (1, 1))", r"returned <generator object .*\(its type, generator, is not a sequence\)$"),
    ("IterableOnly()", r"\(its type, IterableOnly, is not a sequence\)$"),
    ("1, 1, 1", r"\(it has 3 items\)$"),
    ("Raising()", r"\(its item 0 cannot be read: ZeroDivisionError: no item\)$"),
    ("LengthRaising()", r"\(its length cannot be taken: OverflowError: no length\)$"),
    ("Words()", r"\(its item 0 is not a number: TypeError: must be real number, not str\)$"),
    ("NoFloat(), 0", r"\(its item 0 is not a number: RuntimeError: no float\)$"),
    ("0, 10 ** 400", r"returned \(0, 1000.*\(its item 1 is not a number: OverflowError: int too large"),
    ("10 ** 5000", r"returned <int object> .*\(its type, int, is not a sequence\)$"),
    ("BadRepr()", r"returned <BadRepr instance at .*\(its item 0 cannot be read"),
    ("numpy.zeros(3)", r"\(it has 3 items\)$"),
    ("numpy.zeros((2, 2))", r"\(its item 0 is not a number: TypeError: only (size-1|length-1) arrays"),
    ("numpy.float64(1)", r"\(its type, numpy.float64, is not a sequence\)$"),
])
def test_a_controller_that_returns_no_commands_is_an_error_naming_it(write, result, message):
    path = write("bad.py", RESULTS + f"def control(state):\n    return {result}\n")
    with pytest.raises(vorlix.Error, match=message) as raised:
        vorlix.run(controller=path)
    assert str(raised.value).startswith("the controller bad.py returned ")
    sim = sim_run("--controller", path)
    assert sim.returncode == 1, sim.stderr
    lines = sim.stderr.decode().splitlines()
    assert len(lines) == 1 and lines[0].startswith("vorlix-sim: the controller bad.py returned "), lines
    assert sim.stdout.decode().splitlines() == [vorlix.CSV_HEADER]


@pytest.mark.parametrize("result", ["[1, 1]", "numpy.array([1.0, 1.0])", "numpy.ones(2, dtype=numpy.float32)",
                                    "(True, numpy.int64(1))"])
def test_any_sequence_of_two_numbers_drives(write, result):
    expected = vorlix.run(controller=write("tuple.py", STRAIGHT_ON), duration=1)
    path = write("other.py", RESULTS + f"def control(state):\n    return {result}\n")
    assert vorlix.run(controller=path, duration=1) == expected


def test_a_file_without_control_is_named(write):
    path = write("bad.py", "x = 1\n")
    with pytest.raises(vorlix.Error, match=r"bad.py: defines no function control\(state\)"):
        vorlix.run(controller=path)
    sim = sim_run("--controller", path)
    assert sim.returncode == 1 and b"bad.py: defines no function control(state)" in sim.stderr


# A controller's own output, every way it could reach file descriptor 1: print (10 MB over the
# run), the standard output's buffer and descriptor, and a program it starts.
PRINTING = """\
import os
import subprocess
import sys

def control(state):
    print("x" * 17000)
    if state.time == 0:
        sys.stdout.buffer.write(b"buffer\\n")
        sys.__stdout__.write("original\\n")
        os.write(1, b"descriptor\\n")
        subprocess.run(["echo", "child"], check=True)
    return 1, 1
"""


def test_a_controllers_output_goes_to_standard_error_not_into_the_csv(write):
    quiet = sim_run("--controller", write("quiet.py", STRAIGHT_ON))
    loud = sim_run("--controller", write("loud.py", PRINTING))
    assert loud.returncode == 0, loud.stderr[-2000:]
    assert loud.stdout == quiet.stdout
    assert len(quiet.stdout.splitlines()) == 601
    err = loud.stderr.decode()
    # 50 s of simulated time, a call every 0.05 s
    assert err.count("x" * 17000) == 1000 and len(loud.stderr) > 10_000_000
    for line in ("buffer", "original", "descriptor", "child"):
        assert f"\n{line}\n" in err


@pytest.mark.parametrize("ending", ["os._exit(0)", "posix._exit(0)", "sys.exit(0)", "exit()", "raise SystemExit"])
def test_a_controller_that_would_end_the_program_fails_the_run(write, ending):
    source = f"import os, posix, sys\n\ndef control(state):\n    if state.time > 0.5:\n        {ending}\n    return 1, 1\n"
    sim = sim_run("--controller", write("ending.py", source))
    assert sim.returncode == 1
    err = sim.stderr.decode()
    assert err.startswith("vorlix-sim: the controller ending.py failed:\nTraceback") and "SystemExit" in err, err
    if "_exit" in ending:
        assert "SystemExit: os._exit(0) in a controller: a controller cannot end the program" in err
    # In the user's own process, SystemExit leaves as it would from any function of theirs.
    if "_exit" not in ending:
        with pytest.raises(SystemExit):
            vorlix.run(controller=write("ending.py", source))


def test_a_controller_that_ends_the_program_as_it_loads_fails_the_run(write):
    sim = sim_run("--controller", write("early.py", "import os\nos._exit(0)\n"))
    assert sim.returncode == 1 and b"early.py failed" in sim.stderr and sim.stdout == b""


FORKING = """\
import os

def control(state):
    if state.time == 0:
        child = os.fork()
        if child == 0:
            os._exit(7)
        _, status = os.waitpid(child, 0)
        assert os.WEXITSTATUS(status) == 7, status
    return 1, 1
"""


def test_a_child_that_a_controller_forks_still_ends_with_os_exit(write):
    sim = sim_run("--controller", write("forking.py", FORKING), "--duration", "1")
    assert sim.returncode == 0, sim.stderr
    assert sim.stdout == sim_run("--controller", write("straight.py", STRAIGHT_ON), "--duration", "1").stdout


@pytest.mark.parametrize("make, message", [
    (lambda folder: folder / "none.py", r"File not found\(.*/none.py\)"),
    (lambda folder: folder, r".*: is a directory"),
    (lambda folder: write_bytes(folder / "huge.py", b"#" * (1 << 20) + b"\n"),
     r".*/huge.py: larger than 1048576 bytes, the most a controller file may hold"),
])
def test_a_controller_file_that_cannot_be_read_is_named(tmp_path, make, message):
    path = str(make(tmp_path))
    with pytest.raises(vorlix.Error, match="^" + message + "$"):
        vorlix.run(controller=path)
    sim = sim_run("--controller", path)
    assert sim.returncode == 1
    assert sim.stderr.decode().splitlines() and __import__("re").fullmatch("vorlix-sim: " + message, sim.stderr.decode()
                                                                            .splitlines()[0])


def write_bytes(path, data):
    path.write_bytes(data)
    return path


RAISING_AT_ONCE = "def control(state):\n    return 1 / 0\n"


@pytest.mark.parametrize("kind", ["pipe", "fifo"])
def test_a_controller_given_as_a_pipe_is_read_once(tmp_path, write, kind):
    # Its text is there for the first reader only; a traceback shows its lines from that reading.
    expected = vorlix.run(controller=write("straight.py", STRAIGHT_ON), duration=1)

    def piped(text, run):
        if kind == "pipe":
            read, written = os.pipe()
            os.write(written, text.encode())
            os.close(written)
            try:
                return run(f"/dev/fd/{read}", (read,))
            finally:
                os.close(read)
        fifo = tmp_path / "controller.fifo"
        if not fifo.exists():
            os.mkfifo(fifo)
        writer = threading.Thread(target=(tmp_path / "controller.fifo").write_text, args=(text,))
        writer.start()
        try:
            return run(str(fifo), ())
        finally:
            writer.join()

    assert piped(STRAIGHT_ON, lambda path, fds: vorlix.run(controller=path, duration=1)) == expected

    def sim(path, fds):
        return subprocess.run([VORLIX_SIM, "run", "--controller", path, "--duration", "1"], capture_output=True,
                              cwd=BIN, pass_fds=fds, check=False, timeout=60)

    assert piped(STRAIGHT_ON, sim).stdout.decode() == expected
    raised = piped(RAISING_AT_ONCE, sim)
    assert raised.returncode == 1
    assert "    return 1 / 0\n" in raised.stderr.decode() and "ZeroDivisionError" in raised.stderr.decode()
