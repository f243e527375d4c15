"""Sweeps run end to end: on a scheduler and workers started here, on a local cluster, and again."""

import csv
import io
import json
import os
import pathlib
import resource
import subprocess
import time

import pytest

import vorlix
from conftest import BIN, EXAMPLES, STRAIGHT_ON, TWO_ROBOTS, write_world
from vorlix import sweep

HERE = pathlib.Path(__file__).resolve().parent
VORLIX_SIM = os.environ.get("VORLIX_SIM", str(HERE.parents[1] / "build" / "bin" / "vorlix-sim"))
PYTHON = "/usr/bin/python3"


def wait_until(condition, what, seconds=60):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.05)


@pytest.fixture
def env():
    """The sweep's and the workers' environment: the package on PYTHONPATH, as CTest sets it."""
    return dict(os.environ, PYTHONDONTWRITEBYTECODE="1")


def sim_run(*arguments):
    """What `vorlix-sim run` prints for these arguments, the reference for a case's CSV."""
    return subprocess.run([VORLIX_SIM, "run", *arguments], stdin=subprocess.DEVNULL, capture_output=True,
                          text=True, check=True, cwd=os.path.dirname(VORLIX_SIM)).stdout


def sweep_command(env, *arguments):
    return subprocess.run([PYTHON, "-m", "vorlix.sweep", *map(str, arguments)], env=env, capture_output=True,
                          text=True, timeout=600)


def read_summary(out):
    with open(out / "summary.csv", newline="") as f:
        return {row["name"]: row for row in csv.DictReader(f)}


@pytest.fixture
def table(tmp_path):
    """Four runs, two of them from one grid and one by a controller; a scene that cannot be read and a
    controller that raises."""
    (tmp_path / "drives").mkdir()
    (tmp_path / "drives" / "turn.txt").write_text("0 S\n0.5 Q\n1 -\n")
    (tmp_path / "straight.txt").write_text("0 S\n0.8 -\n")
    (tmp_path / "bad-scene.json").write_text("{")
    (tmp_path / "steer.py").write_text("def control(state):\n    return 0.5, 1.0\n")
    (tmp_path / "raises.py").write_text("def control(state):\n    raise ValueError('lost the goal')\n")
    path = tmp_path / "cases.json"
    path.write_text(json.dumps({"cases": [
        {"name": "straight", "script": "straight.txt", "frame": 0.05},
        {"name": "turn", "script": "drives/turn.txt", "grid": {"duration": [1, 1.5]}},
        {"name": "broken", "script": "straight.txt", "scene": "bad-scene.json"},
        {"name": "steer", "controller": "steer.py", "duration": 1},
        {"name": "raises", "controller": "raises.py", "duration": 1},
    ]}))
    expected = {
        "straight": sim_run("--frame", "0.05", str(tmp_path / "straight.txt")),
        "turn-duration=1": sim_run("--duration", "1", str(tmp_path / "drives" / "turn.txt")),
        "turn-duration=1.5": sim_run("--duration", "1.5", str(tmp_path / "drives" / "turn.txt")),
        "steer": sim_run("--controller", str(tmp_path / "steer.py"), "--duration", "1"),
    }
    return path, expected


def check_outcome(done, out, expected):
    assert done.returncode == 1, done.stderr
    assert done.stdout == ""
    assert "2 of 6 cases failed" in done.stderr
    for name, text in expected.items():
        assert (out / f"{name}.csv").read_text() == text, name
    assert not (out / "broken.csv").exists() and not (out / "raises.csv").exists()
    rows = read_summary(out)
    assert list(rows) == ["straight", "turn-duration=1", "turn-duration=1.5", "broken", "steer", "raises"]
    assert rows["broken"]["status"] == rows["raises"]["status"] == "failed"
    assert "bad-scene.json" in rows["broken"]["error"]
    assert "lost the goal" in rows["raises"]["error"]
    for name in expected:
        row = rows[name]
        last = expected[name].splitlines()[-1].split(",")
        assert (row["status"], row["error"]) == ("ok", "")
        assert (row["chassis_x"], row["chassis_z"], row["chassis_yaw"]) == (last[1], last[3], last[4])
        assert float(row["distance"]) > 1 and float(row["wall_seconds"]) > 0
    # Frames of 1/60 s of real time, each five times that in simulated time.
    assert float(rows["turn-duration=1.5"]["sim_seconds"]) == pytest.approx(7.5, abs=1e-4)
    return rows


def test_sweep_on_a_scheduler_and_two_workers(table, tmp_path, env):
    cases, expected = table
    scheduler_file = tmp_path / "scheduler.json"
    # One retry after a worker dies, as the local cluster allows.
    daemon_env = dict(env, DASK_DISTRIBUTED__SCHEDULER__ALLOWED_FAILURES="1")
    started = [subprocess.Popen([PYTHON, "-m", "distributed.cli.dask_scheduler", "--host", "127.0.0.1", "--port",
                                 "0", "--no-dashboard", "--scheduler-file", str(scheduler_file)],
                                env=daemon_env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)]
    try:
        wait_until(lambda: scheduler_file.exists() and scheduler_file.stat().st_size > 0, "the scheduler")
        for name in ("first", "second"):
            started.append(subprocess.Popen(
                [PYTHON, "-m", "distributed.cli.dask_worker", "--scheduler-file", str(scheduler_file), "--host",
                 "127.0.0.1", "--nthreads", "1", "--no-dashboard", "--name", name],
                env=daemon_env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        from distributed import Client

        with Client(scheduler_file=str(scheduler_file), timeout=60) as client:
            client.wait_for_workers(2, timeout=60)
            address = client.scheduler.address
        out = tmp_path / "out"
        rows = check_outcome(sweep_command(env, cases, "-o", out, "--scheduler", address), out, expected)
        assert all(rows[name]["worker"].startswith("tcp://127.0.0.1:") for name in expected)
    finally:
        for process in reversed(started):
            process.terminate()
        for process in started:
            try:
                process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


def test_local_sweep_keeps_finished_cases_and_reruns_the_rest(table, tmp_path, env):
    cases, expected = table
    out = tmp_path / "out"
    check_outcome(sweep_command(env, cases, "-o", out, "--workers", "2"), out, expected)
    first = read_summary(out)
    inode = {name: (out / f"{name}.csv").stat().st_ino for name in expected}

    # As an interrupted sweep leaves OUT: one case never finished, another's CSV was cut short.
    (out / "straight.csv").rename(out / "straight.csv.partial")
    text = expected["turn-duration=1"]
    (out / "turn-duration=1.csv").write_text(text[:len(text) // 2])
    check_outcome(sweep_command(env, cases, "-o", out, "--workers", "1"), out, expected)
    assert (out / "turn-duration=1.5.csv").stat().st_ino == inode["turn-duration=1.5"]
    assert read_summary(out)["turn-duration=1.5"] == first["turn-duration=1.5"]
    assert not (out / "straight.csv.partial").exists()

    check_outcome(sweep_command(env, cases, "-o", out, "--again"), out, expected)
    assert (out / "turn-duration=1.5.csv").stat().st_ino != inode["turn-duration=1.5"]


@pytest.mark.parametrize("arguments, status, message", [
    (["{table}", "-o", "{out}", "--workers", "0"], 2, "--workers must be 1 or more"),
    (["{table}", "-o", "{out}", "--workers", "100000"], 2, "--workers 100000: at most"),
    (["{table}", "-o", "{out}", "--scheduler", "tcp://[::1"], 1, "cannot reach the scheduler at tcp://[::1: invalid"),
    (["{table}", "-o", "{out}", "--workers", "2", "--scheduler", "tcp://127.0.0.1:1"], 2, "a scheduler has its own"),
    (["{table}"], 2, "-o/--out"),
    (["{bad}", "-o", "{out}"], 1, "not a safe file name"),
    (["{unmeasured}", "-o", "{out}"], 1, "missing.py is not a file that can be read"),
])
def test_refused_commands(tmp_path, env, arguments, status, message):
    (tmp_path / "bad.json").write_text('{"cases": [{"name": "../up"}]}')
    (tmp_path / "unmeasured.json").write_text('{"metrics": "missing.py", "cases": [{"name": "a", "script": "a.txt"}]}')
    (tmp_path / "table.json").write_text('{"cases": [{"name": "a", "script": "a.txt"}]}')
    values = {"table": tmp_path / "table.json", "bad": tmp_path / "bad.json", "out": tmp_path / "out",
              "unmeasured": tmp_path / "unmeasured.json"}
    done = sweep_command(env, *(a.format(**values) for a in arguments))
    assert (done.returncode, done.stdout) == (status, "")
    assert message in done.stderr
    assert not (tmp_path / "out").exists()


def test_what_a_controller_prints_goes_to_the_cases_log(tmp_path, env):
    # print into OUT/NAME.log, straight to the descriptor into the worker's standard error: neither
    # reaches the sweep's standard output nor the case's CSV.
    (tmp_path / "talks.py").write_text("import os\ndef control(state):\n    print('left, right')\n"
                                       "    os.write(1, b'1,1\\n')\n    return 1, 1\n")
    (tmp_path / "cases.json").write_text(json.dumps({"cases": [{"name": "talks", "controller": "talks.py",
                                                                "duration": 0.2}]}))
    out = tmp_path / "out"
    done = sweep_command(env, tmp_path / "cases.json", "-o", out, "--workers", "1")
    assert (done.returncode, done.stdout) == (0, ""), done.stderr
    calls = done.stderr.count("1,1\n")
    assert calls >= 12 and "left, right" not in done.stderr
    assert (out / "talks.log").read_text() == "left, right\n" * calls
    lines = (out / "talks.csv").read_text().splitlines()
    assert lines[0].startswith("time,") and len(lines) == 13 and "left, right" not in lines and "1,1" not in lines


# Drives at the speed its params give; refuses params it does not know.
SPEED = """SPEED = None
def configure(params):
    global SPEED
    SPEED = params.pop("speed")
    if params:
        raise ValueError(f"unknown params {sorted(params)}")
def control(state):
    return SPEED, SPEED
"""

FIGURES = """def metrics(table, params):
    if params.get("speed") == 0.5:
        raise RuntimeError("no figure for half speed")
    return {"end_x": table.chassis_x[-1], "rows": len(table), "pace": "fast" if params["speed"] > 0.5 else "slow",
            "never": None}
"""


def test_params_reach_configure_and_metrics_become_columns(tmp_path, env):
    (tmp_path / "deaf.py").write_text(STRAIGHT_ON)
    (tmp_path / "figures.py").write_text(FIGURES)
    # The world files' controllers are written as STRAIGHT_ON, then made what the cases need.
    write_world(tmp_path, [{"Name": "solo", "Controller": "quarter.py"}], "fixed.json")
    write_world(tmp_path, [{"Name": "solo", "Controller": "speed.py"}], "solo.json")
    (tmp_path / "speed.py").write_text(SPEED)
    (tmp_path / "quarter.py").write_text("def control(state):\n    return 0.25, 0.25\n")
    (tmp_path / "cases.json").write_text(json.dumps({"metrics": "figures.py", "cases": [
        {"name": "go", "controller": "speed.py", "duration": 0.4, "grid": {"params.speed": [0.25, 1]}},
        {"name": "world", "world": "solo.json", "duration": 0.4, "params": {"speed": 0.25}},
        {"name": "typo", "controller": "speed.py", "duration": 0.4, "params": {"speed": 1, "sped": 1}},
        {"name": "deaf", "controller": "deaf.py", "duration": 0.4, "params": {"speed": 1}},
        {"name": "odd", "controller": "speed.py", "duration": 0.4, "params": {"speed": 0.5}},
    ]}))
    out = tmp_path / "out"
    done = sweep_command(env, tmp_path / "cases.json", "-o", out, "--workers", "2")
    assert (done.returncode, done.stdout) == (1, "") and "3 of 6 cases failed" in done.stderr, done.stderr
    # The params drive from the first frame on, in a world file's controller too.
    quarter = sim_run("--controller", str(tmp_path / "quarter.py"), "--duration", "0.4")
    assert (out / "go-params.speed=0.25.csv").read_text() == quarter
    assert (out / "go-params.speed=1.csv").read_text() == sim_run("--controller", str(tmp_path / "deaf.py"),
                                                                   "--duration", "0.4")
    assert (out / "world.csv").read_text() == sim_run("--world", str(tmp_path / "fixed.json"), "--duration", "0.4")

    header = (out / "summary.csv").read_text().splitlines()[0].split(",")
    assert header[header.index("worker"):] == ["worker", "params.speed", "params.sped", "end_x", "rows", "pace",
                                                "never"]
    rows = read_summary(out)
    for name, speed, pace in [("go-params.speed=0.25", "0.25", "slow"), ("go-params.speed=1", "1", "fast")]:
        lines = (out / f"{name}.csv").read_text().splitlines()
        row = rows[name]
        assert (row["status"], row["params.speed"], row["pace"], row["never"]) == ("ok", speed, pace, "")
        assert float(row["end_x"]) == float(lines[-1].split(",")[1]) and row["rows"] == str(len(lines) - 1)
    assert rows["world"]["params.speed"] == "0.25" and rows["world"]["status"] == "ok"
    assert (rows["typo"]["status"], rows["typo"]["params.sped"]) == ("failed", "1")
    assert "ValueError: unknown params ['sped']" in rows["typo"]["error"]
    assert "deaf.py: defines no function configure(params)" in rows["deaf"]["error"]
    assert "speed" in rows["deaf"]["error"]
    # A metric that raises fails its case alone; the run's figures and CSV stay to look into.
    odd = rows["odd"]
    assert (odd["status"], odd["error"]) == ("failed", "metrics: RuntimeError: no figure for half speed")
    assert odd["chassis_x"] and (out / "odd.csv").exists() and odd["end_x"] == ""

    # Read back as written, the params and metrics columns with them.
    assert sweep_command(env, tmp_path / "cases.json", "-o", out).returncode == 1
    again = read_summary(out)
    assert all(again[name] == rows[name] for name in ("go-params.speed=0.25", "go-params.speed=1", "world"))


FAKE_RUN = "time,chassis_x,chassis_y,chassis_z,chassis_yaw,chassis_tilt\n0.10000,1.00000,0,2.00000,3.00000,4.00000\n"


def dying_runner(case):
    """Runs a case on the worker: "dies" ends the worker's process, "raises" raises, "bytes" and
    "no-run" return what is not a run's CSV."""
    if case.name == "dies":
        os._exit(3)
    if case.name == "raises":
        raise ValueError("no grip")
    if case.name == "bytes":
        return FAKE_RUN.encode()
    if case.name == "no-run":
        return "time,speed\n0.1,2\n"
    return FAKE_RUN


class Terminal(io.StringIO):
    def isatty(self):
        return True


def test_a_case_that_fails_on_its_worker_fails_alone(tmp_path):
    # Enough cases that the first tasks carry several: "dies" takes its batch's neighbours down with
    # it, and they run again.
    names = ("first", "dies", "raises", "bytes", "no-run", *(f"ok{i}" for i in range(24)), "last")
    (tmp_path / "cases.json").write_text(json.dumps({"cases": [{"name": name, "script": "unread.txt"}
                                                               for name in names]}))
    terminal = Terminal()
    rows = sweep.run_sweep(str(tmp_path / "cases.json"), str(tmp_path / "out"), workers=2, progress=terminal,
                           runner=dying_runner)
    status = {row["name"]: (row["status"], row["error"]) for row in rows}
    assert status["first"] == status["last"] == ("ok", "")
    assert all(status[f"ok{i}"] == ("ok", "") for i in range(24))
    assert status["raises"] == ("failed", "ValueError: no grip")
    assert status["dies"][0] == "failed"
    assert "died, and again on the retry" in status["dies"][1]
    assert status["bytes"] == ("failed", "the run returned bytes, not a CSV's text")
    assert status["no-run"] == ("failed", "the run's CSV: line 1 is not a run's header (time, then a robot's "
                                          "chassis_x ...)")
    assert (tmp_path / "out" / "last.csv").read_text() == FAKE_RUN
    assert not (tmp_path / "out" / "no-run.csv").exists()
    assert terminal.getvalue().endswith("30 of 30 done, 4 failed, 0 s left   \n")


@pytest.fixture(scope="module")
def scheduler():
    """The address of a cluster as the sweep starts one, shared by the tests that sweep in this process."""
    client, cluster = sweep._client(None, 1, 1)
    client.close()
    yield cluster.scheduler_address
    cluster.close()


def two_cases(folder):
    path = folder / "cases.json"
    path.write_text(json.dumps({"cases": [{"name": "first", "script": "s.txt"}, {"name": "second",
                                                                                "script": "s.txt"}]}))
    return str(path)


def fake_runner(case):
    return FAKE_RUN


def made(path, *, folder=False, mode=None):
    """Makes path (a file, or a folder), gives it mode when given, and returns the output folder it is
    in the way of or inside."""
    path.parent.mkdir(parents=True, exist_ok=True)
    path.mkdir() if folder else path.write_text("")
    if mode is not None:
        path.chmod(mode)
    return path


@pytest.mark.parametrize("prepare, refused, reason", [
    # Before anything runs: the output folder cannot be made.
    (lambda tmp: made(tmp / "out"), "out", "cannot make the output folder (a file of that name is in the way)"),
    (lambda tmp: made(tmp / "file") / "out", "file/out", "cannot make the output folder (Not a directory)"),
    # As cases end: a case's CSV, the summary.
    (lambda tmp: made(tmp / "out" / "first.csv", folder=True).parent, "out/first.csv",
     "cannot write (Is a directory)"),
    (lambda tmp: made(tmp / "out" / "summary.csv", folder=True).parent, "out/summary.csv",
     "cannot write (Is a directory)"),
    pytest.param(lambda tmp: made(tmp / "out", folder=True, mode=0o555), "out/first.csv.partial",
                 "cannot write (Permission denied)",
                 marks=pytest.mark.skipif(os.geteuid() == 0, reason="root writes into a read-only folder")),
])
def test_an_output_that_cannot_be_written_is_named(tmp_path, scheduler, prepare, refused, reason):
    out = prepare(tmp_path)
    with pytest.raises(sweep.SweepError) as raised:
        sweep.run_sweep(two_cases(tmp_path), str(out), scheduler=scheduler, progress=None, runner=fake_runner)
    assert str(raised.value) == f"{tmp_path / refused}: {reason}"
    assert isinstance(raised.value, vorlix.Error)
    assert not list(tmp_path.glob("**/*.partial"))


def test_a_full_disk_is_a_message_and_status_1(tmp_path, env):
    # A file size limit fails writes as a full disk does (EFBIG in place of ENOSPC): the case's CSV,
    # then the summary in the sweep's clean-up.
    (tmp_path / "s.txt").write_text("0 S\n0.5 -\n")
    out = tmp_path / "out"
    done = subprocess.run([PYTHON, "-m", "vorlix.sweep", two_cases(tmp_path), "-o", str(out), "--workers", "1"],
                          env=env, capture_output=True, text=True, timeout=600,
                          preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (100, 100)))
    assert (done.returncode, done.stdout) == (1, "")
    assert done.stderr == f"vorlix.sweep: {out / 'first.csv'}: cannot write (File too large)\n"
    assert not list(out.iterdir())


def fifo(path):
    os.mkfifo(path)


@pytest.mark.parametrize("prepare", [
    lambda out: fifo(out / "first.csv"),
    lambda out: os.symlink("/dev/zero", out / "first.csv"),
    lambda out: fifo(out / "first.csv.partial"),
    lambda out: (out / "first.csv").write_text("time,speed\n0.1,2\n"),
    lambda out: fifo(out / "summary.csv"),
], ids=["fifo", "device", "fifo-partial", "no-run", "fifo-summary"])
def test_files_in_out_that_are_not_the_sweeps_are_made_again(tmp_path, scheduler, prepare):
    # Nothing waits on them, reads them whole or writes through them: the cases run and replace them.
    out = tmp_path / "out"
    out.mkdir()
    (out / "second.csv").write_text(FAKE_RUN)
    prepare(out)
    rows = sweep.run_sweep(two_cases(tmp_path), str(out), scheduler=scheduler, progress=None, runner=fake_runner)
    assert [(row["name"], row["status"]) for row in rows] == [("first", "ok"), ("second", "ok")]
    assert (out / "first.csv").read_text() == FAKE_RUN and not (out / "first.csv").is_symlink()
    assert sorted(path.name for path in out.iterdir()) == ["first.csv", "second.csv", "summary.csv"]


def listening_runner(case):
    """Appends to listeners.json beside the case's script the addresses that the sweep's process (of
    the pid in sweep.pid there, this worker's forebear) and all its descendants listen on, as JSON,
    and runs nothing. Through files, not the environment: a worker forked from a server process
    made before the test has that server's environment."""
    import psutil

    folder = os.path.dirname(case.script)
    with open(os.path.join(folder, "sweep.pid")) as f:
        sweep_process = psutil.Process(int(f.read()))
    assert os.getpid() in {p.pid for p in sweep_process.children(True)}
    listening = sorted(f"{c.laddr.ip} {c.laddr.port}" for process in [sweep_process, *sweep_process.children(True)]
                       for c in process.connections(kind="inet") if c.status == psutil.CONN_LISTEN)
    with open(os.path.join(folder, "listeners.json"), "a") as f:
        f.write(json.dumps({"sweep": sweep_process.pid, "listening": listening}) + "\n")
    return FAKE_RUN


def test_the_local_cluster_listens_on_loopback_only(tmp_path):
    (tmp_path / "sweep.pid").write_text(str(os.getpid()))
    rows = sweep.run_sweep(two_cases(tmp_path), str(tmp_path / "out"), workers=2, progress=None,
                           runner=listening_runner)
    assert [row["status"] for row in rows] == ["ok", "ok"], [row["error"] for row in rows]
    for line in (tmp_path / "listeners.json").read_text().splitlines():
        seen = json.loads(line)
        assert seen["sweep"] == os.getpid()
        # The scheduler, its HTTP server and each worker's nanny, listener and HTTP server at least.
        assert len(seen["listening"]) >= 8, seen
        assert {address.split()[0] for address in seen["listening"]} <= {"127.0.0.1", "::1"}, seen


def test_a_grid_of_worlds_gives_each_further_robot_its_summary_columns(tmp_path, env):
    write_world(tmp_path, [{"Name": "solo"}], "one.json")
    write_world(tmp_path, TWO_ROBOTS, "two.json")
    (tmp_path / "cases.json").write_text(json.dumps({"cases": [
        {"name": "go", "controller": "go.py", "duration": 0.5, "grid": {"world": ["one.json", "two.json"]}},
        {"name": "alone", "world": "two.json", "duration": 0.5},
        {"name": "idle", "world": "one.json"},
    ]}))
    out = tmp_path / "out"
    done = sweep_command(env, tmp_path / "cases.json", "-o", out, "--workers", "2")
    assert done.returncode == 1 and "1 of 4 cases failed" in done.stderr, done.stderr
    go = ["--controller", str(tmp_path / "go.py")]
    for name, world, options in [("go-world=one", "one.json", go), ("go-world=two", "two.json", go),
                                 ("alone", "two.json", [])]:
        expected = sim_run("--world", str(tmp_path / world), "--duration", "0.5", *options)
        assert (out / f"{name}.csv").read_text() == expected, name
    text = (out / "summary.csv").read_text()
    further = [f"second_{c}" for c in ("chassis_x", "chassis_z", "chassis_yaw", "distance", "largest_tilt")]
    assert text.splitlines()[0] == ",".join(["name", "status", "error", "chassis_x", "chassis_z", "chassis_yaw",
                                              "distance", "largest_tilt", *further, "sim_seconds", "wall_seconds",
                                              "worker"])
    rows = read_summary(out)
    assert rows["idle"]["error"].startswith("ValueError: a drive needs a script, a controller or both")
    assert [rows["go-world=one"][c] for c in further] == [""] * 5
    last = (out / "go-world=two.csv").read_text().splitlines()[-1].split(",")
    two = rows["go-world=two"]
    assert (two["chassis_x"], two["second_chassis_x"], two["second_chassis_z"]) == (last[1], last[12], last[14])
    assert float(two["distance"]) > 10 and float(two["second_distance"]) > 10
    # Only the world's controller drives "alone": its first robot stays where it started.
    assert float(rows["alone"]["distance"]) < 0.01 and rows["alone"]["second_distance"] == two["second_distance"]
    # A second sweep keeps every finished case's row as the first wrote it.
    assert sweep_command(env, tmp_path / "cases.json", "-o", out).returncode == 1
    again = read_summary(out)
    assert list(again) == list(rows) and all(again[name] == rows[name] for name in rows if name != "idle")


def test_a_sensed_drive_reads_alike_on_any_worker_and_each_seed_its_own(tmp_path, env):
    """A controller steered by a noisy IMU: the same case on two workers, a grid of seeds."""
    hull = os.path.join(os.path.abspath(BIN), "robot3.3ds")
    (tmp_path / "robot.json").write_text(json.dumps({"Robot": {
        "Mass": 15, "WheelsRadius": 5, "WheelsWidth": 2, "WheelsMass": 0.2, "WheelsPosition": 3,
        "WheelsDistance": 25, "CasterPosition": -10, "Hull": {"File": hull},
        "Sensors": [{"Name": "imu", "Type": "Imu", "Noise": {"StdDev": 2}}]}}))
    write_world(tmp_path, [{"Name": "solo", "File": "robot.json"}], "sensed.json")
    (tmp_path / "steer.py").write_text("def control(state):\n    turn = 0.02 * (state.sensors['imu'].accel[1] % 7)\n"
                                       "    return 0.5 + turn, 0.5 - turn\n")
    (tmp_path / "cases.json").write_text(json.dumps({"cases": [
        {"name": "a", "world": "sensed.json", "controller": "steer.py", "duration": 0.4, "seed": 4},
        {"name": "b", "world": "sensed.json", "controller": "steer.py", "duration": 0.4, "seed": 4},
        {"name": "s", "world": "sensed.json", "controller": "steer.py", "duration": 0.4, "grid": {"seed": [4, 5]}},
    ]}))
    out = tmp_path / "out"
    done = sweep_command(env, tmp_path / "cases.json", "-o", out, "--workers", "2")
    assert done.returncode == 0, done.stderr
    expected = sim_run("--world", str(tmp_path / "sensed.json"), "--controller", str(tmp_path / "steer.py"),
                       "--duration", "0.4", "--seed", "4")
    assert (out / "a.csv").read_text() == (out / "b.csv").read_text() == (out / "s-seed=4.csv").read_text() == expected
    assert (out / "s-seed=5.csv").read_text() != expected
    rows = read_summary(out)
    assert len({rows["a"]["worker"], rows["b"]["worker"], rows["s-seed=4"]["worker"], rows["s-seed=5"]["worker"]}) == 2


def test_the_gain_sweep_example_times_its_goal(tmp_path, env):
    """The example table cut to a 2 x 2 grid of a shorter run: the tight slow-down radius reaches the
    goal in time, the wide one does not."""
    folder = os.path.join(EXAMPLES, "..", "sweeps")
    with open(os.path.join(folder, "go_to_point_gains.json")) as f:
        table = json.load(f)
    case = table["cases"][0]
    for field in ("world", "controller"):
        case[field] = os.path.abspath(os.path.join(folder, case[field]))
    table["metrics"] = os.path.abspath(os.path.join(folder, table["metrics"]))
    case.update(duration=4, grid={"params.heading_gain": [1.5, 3], "params.slow_radius": [10, 80]})
    (tmp_path / "cases.json").write_text(json.dumps(table))
    out = tmp_path / "out"
    done = sweep_command(env, tmp_path / "cases.json", "-o", out, "--workers", "2")
    assert (done.returncode, done.stdout) == (0, ""), done.stderr
    rows = read_summary(out)
    assert len(rows) == 4
    for gain in ("1.5", "3"):
        tight, wide = rows[f"gains-params.heading_gain={gain}-params.slow_radius=10"], \
            rows[f"gains-params.heading_gain={gain}-params.slow_radius=80"]
        assert 5 < float(tight["time_to_goal"]) < 20 and float(tight["closest"]) < 5
        assert wide["time_to_goal"] == "" and float(wide["closest"]) > 5
