"""The sweep's table (CASES.json) and the summary's figures, without running anything."""

import json
import os
import threading

import pytest

import vorlix
from vorlix._sweep_cases import MAX_CASES, MAX_TABLE_BYTES, Case, CasesError, load_cases
from vorlix._sweep_summary import read_summary, run_figures, write_summary


def write_table(folder, cases):
    path = os.path.join(folder, "cases.json")
    with open(path, "w") as f:
        json.dump({"cases": cases}, f)
    return path


def test_grid_expands_to_the_product_with_paths_beside_the_table(tmp_path):
    path = write_table(tmp_path, [
        {"name": "plain", "script": "drives/go.txt", "frame": 0.05, "mesh": "/hulls/wide.stl"},
        {"name": "turn", "controller": "ctl.py", "grid": {"duration": [5, 0.5], "robot": ["r/a.json", "b v2.json"]}},
        # The world file's controllers drive.
        {"name": "duel", "grid": {"world": ["worlds/arena.json"]}},
    ])
    table = load_cases(path)
    cases = list(table)
    assert len(table) == 6 and table.names == [c.name for c in cases]
    # Made afresh each time the table is iterated.
    assert list(table) == cases
    assert [c.name for c in cases] == [
        "plain",
        "turn-duration=5-robot=a",
        "turn-duration=5-robot=b_v2",
        "turn-duration=0.5-robot=a",
        "turn-duration=0.5-robot=b_v2",
        "duel-world=arena",
    ]
    assert cases[0] == Case(name="plain", script=os.path.join(tmp_path, "drives", "go.txt"), frame=0.05,
                            mesh="/hulls/wide.stl")
    assert cases[2].run_arguments() == {
        "controller": os.path.join(tmp_path, "ctl.py"),
        "robot": os.path.join(tmp_path, "b v2.json"),
        "duration": 5,
    }
    assert cases[5].run_arguments() == {"world": os.path.join(tmp_path, "worlds", "arena.json")}


def test_a_grid_over_params_expands_beside_the_other_fields(tmp_path):
    path = tmp_path / "cases.json"
    path.write_text(json.dumps({"metrics": "figures/time.py", "cases": [
        {"name": "gains", "controller": "c.py", "params": {"radius": 2, "mode": "calm"},
         "grid": {"params.kp": [0.5, 2], "duration": [1], "params.path": ["a b", [1, 2]]}},
        {"name": "fixed", "controller": "c.py", "params": {}},
        {"name": "none", "controller": "c.py"},
    ]}))
    table = load_cases(str(path))
    assert table.metrics == os.path.join(tmp_path, "figures", "time.py")
    cases = list(table)
    assert [c.name for c in cases] == [
        "gains-params.kp=0.5-duration=1-params.path=a_b",
        "gains-params.kp=0.5-duration=1-params.path=_1,_2_",
        "gains-params.kp=2-duration=1-params.path=a_b",
        "gains-params.kp=2-duration=1-params.path=_1,_2_",
        "fixed", "none",
    ]
    assert cases[1].params == {"radius": 2, "mode": "calm", "kp": 0.5, "path": [1, 2]}
    assert cases[1].duration == 1 and "params" not in cases[1].run_arguments()
    # The case's own params are not changed by the grid's.
    assert cases[2].params == {"radius": 2, "mode": "calm", "kp": 2, "path": "a b"}
    assert (cases[4].params, cases[5].params) == ({}, None)


@pytest.mark.parametrize("table, message", [
    ({"cases": [], "metric": "m.py"}, 'unknown key "metric" at the top'),
    ({"cases": [], "metrics": 3}, "metrics must be a file name"),
    ({"cases": [{"name": "a", "script": "s", "params": [1]}]}, "params must be an object"),
    ({"cases": [{"name": "a", "script": "s", "params": {"k-p": 1}}]}, 'the param name "k-p" is not a name'),
    ({"cases": [{"name": "a", "script": "s", "grid": {"params.": [1]}}]}, 'the param name "" is not a name'),
    ({"cases": [{"name": "a", "script": "s", "params": {"kp": 1}, "grid": {"params.kp": [2]}}]},
     "params.kp is set both in the case's params and in its grid"),
    ({"cases": [{"name": "a", "script": "s", "grid": {"params": [{"kp": 1}]}}]}, 'grid field "params" is not one'),
])
def test_refused_params_and_top_level_keys(tmp_path, table, message):
    path = tmp_path / "cases.json"
    path.write_text(json.dumps(table))
    with pytest.raises(CasesError, match=message):
        load_cases(str(path))


@pytest.mark.parametrize("cases, message", [
    ([{"name": "../x"}], "not a safe file name"),
    ([{"name": "a/b"}], "not a safe file name"),
    ([{"name": ".hidden"}], "not a safe file name"),
    ([{"name": ""}], "not a safe file name"),
    ([{"script": "go.txt"}], "not a safe file name"),
    ([{"name": "Summary"}], "taken by the summary"),
    ([{"name": "a", "script": "s"}, {"name": "a", "script": "s"}], "a second case named a"),
    ([{"name": "a-duration=5", "script": "s"}, {"name": "a", "script": "s", "grid": {"duration": [5]}}],
     "a second case named a-duration=5"),
    ([{"name": "a", "script": "s", "grid": {"robot": ["x/r.json", "y/r.json"]}}], "a second case named a-robot=r"),
    ([{"name": "a", "durration": 5}], 'unknown field "durration"'),
    ([{"name": "a", "robot": "r.json"}], "a script, a controller or a world's controllers must drive"),
    ([{"name": "a", "duration": -1}], "duration must be a number of seconds above 0"),
    ([{"name": "a", "frame": "1/60"}], "frame must be a number of seconds above 0"),
    ([{"name": "a", "duration": True}], "duration must be a number"),
    ([{"name": "a", "robot": 3}], "robot must be a file name"),
    ([{"name": "a", "duration": 5, "grid": {"duration": [1]}}], "both in the case and in its grid"),
    ([{"name": "a", "grid": {"duration": []}}], "a list of one value or more"),
    ([{"name": "a", "grid": {"name": ["b"]}}], 'grid field "name" is not one of'),
    ([{"name": "a", "grid": {"frame": [0.1, 0]}}], "frame must be a number of seconds above 0"),
    ([{"name": "a", "script": "s", "duration": 10**400}], "duration must be a number of seconds above 0"),
    ([{"name": "a", "seed": -1}], "seed must be a whole number from 0 to 2"),
    ([{"name": "a", "grid": {"seed": [1, 2.5]}}], "seed must be a whole number from 0 to 2"),
    ([{"name": "a", "script": "drives/\0.txt"}], "script must be a file name"),
    ([{"name": "a", "script": "\ud800.txt"}], "script must be a file name"),
    ([{"name": "a" * 300}], 'the name "a{76}\\.\\.\\. is not a safe file name'),
    # Counted before anything is expanded: a thousand values each in three fields, 10^9 cases.
    ([{"name": "big", "script": "s", "grid": {"duration": list(range(1, 1001)), "frame": list(range(1, 1001)),
                                              "robot": [f"r{i}.json" for i in range(1000)]}}],
     f"case big: its grid expands to 1000000000 cases, more than the {MAX_CASES} a sweep may run"),
    ([{"name": name, "script": "s", "grid": {"duration": list(range(1, 60001))}} for name in ("a", "b")],
     f"case b: the table comes to 120000 cases with this one's 60000, more than the {MAX_CASES}"),
])
def test_refused_tables_name_the_fault(tmp_path, cases, message):
    with pytest.raises(CasesError, match=message.replace("(", r"\(")):
        load_cases(write_table(tmp_path, cases))


def nested(levels):
    """A table whose case has a param of arrays nested so that the whole is levels deep."""
    return '{"cases": [{"name": "a", "script": "s", "params": {"x": ' + "[" * (levels - 4) + "]" * (levels - 4) + "}}]}"


@pytest.mark.parametrize("text, message", [
    ('{"cases": [', "is not JSON"),
    ('[{"name": "a"}]', 'a list "cases"'),
    (nested(33), "nested deeper than 32 levels"),
    ('{"cases": [{"name": "a", "script": "s", "duration": ' + "[" * 100000 + "]" * 100000 + "}]}",
     "nested deeper than 32 levels"),
    # Left open: the decoder would recurse into it as deep.
    ('{"cases": ' + "[" * 100000, "nested deeper than 32 levels"),
    ('{"cases": [{"name": "a", "script": "s", "name": "b"}]}', 'the field "name" is given twice in one object'),
    ('{"cases": [{"name": "a", "script": "s", "duration": 1' + "0" * 5000 + "}]}", "is not JSON"),
    (b'{"cases": [{"name": "\xff", "script": "s"}]}', "not UTF-8 text \\(byte 21\\)"),
    (b" " * (MAX_TABLE_BYTES + 1), f"larger than {MAX_TABLE_BYTES} bytes, the most a sweep table may hold"),
])
def test_unreadable_tables(tmp_path, text, message):
    path = tmp_path / "cases.json"
    path.write_bytes(text if isinstance(text, bytes) else text.encode())
    with pytest.raises(CasesError, match=message) as raised:
        load_cases(str(path))
    assert str(raised.value).startswith(f"{path}: ") or str(raised.value).startswith(f"{path} is not JSON: ")
    # A sweep's errors are the package's.
    assert isinstance(raised.value, vorlix.Error)


@pytest.mark.parametrize("path, message", [
    ("{dir}/missing.json", "{dir}/missing.json: cannot read (No such file or directory)"),
    ("{dir}", "{dir}: cannot read (Is a directory)"),
    ("{dir}/a\0b.json", "'{dir}/a\\x00b.json': cannot read (a file name holds no NUL)"),
    ("/dev/zero", f"/dev/zero: larger than {MAX_TABLE_BYTES} bytes, the most a sweep table may hold"),
])
def test_unreadable_files(tmp_path, path, message):
    with pytest.raises(CasesError) as raised:
        load_cases(path.format(dir=tmp_path))
    assert str(raised.value) == message.format(dir=tmp_path)


def test_tables_at_the_bounds_read(tmp_path):
    path = tmp_path / "cases.json"
    path.write_text(nested(32))
    assert [c.name for c in load_cases(str(path))] == ["a"]
    # Brackets in strings are text, not nesting.
    path.write_text(json.dumps({"cases": [{"name": "a", "script": "[" * 100 + "{" * 100 + ".txt"}]}))
    assert [c.name for c in load_cases(str(path))] == ["a"]
    grid = {"duration": list(range(1, 1001)), "frame": list(range(1, 101))}
    table = load_cases(write_table(tmp_path, [{"name": "big", "script": "s", "grid": grid}]))
    assert len(table) == MAX_CASES
    assert next(iter(table)).name == "big-duration=1-frame=1" and table.names[-1] == "big-duration=1000-frame=100"


def test_a_table_read_from_a_pipe(tmp_path):
    # A FIFO written once, as `<(...)` gives: read once, as a stream.
    fifo = tmp_path / "cases.json"
    os.mkfifo(fifo)
    text = json.dumps({"cases": [{"name": "a", "script": "go.txt"}]})
    writer = threading.Thread(target=lambda: fifo.write_text(text))
    writer.start()
    try:
        assert list(load_cases(str(fifo))) == [Case(name="a", script=os.path.join(tmp_path, "go.txt"))]
    finally:
        writer.join()


RUN_HEADER = ("time,chassis_x,chassis_y,chassis_z,chassis_yaw,chassis_tilt,wheel0_x,wheel0_y,wheel0_z,"
              "wheel1_x,wheel1_y,wheel1_z,ball_x,ball_y,ball_z")


def run_csv(rows):
    return RUN_HEADER + "\n" + "".join(f"{t},{x},0.5,{z},{yaw},{tilt}" + ",0" * 9 + "\n"
                                       for t, x, z, yaw, tilt in rows)


def test_figures_of_a_run():
    figures = run_figures(run_csv([
        ("0.50000", "0.00000", "0.00000", "0.00000", "1.50000"),
        ("1.00000", "3.00000", "4.00000", "10.00000", "12.25000"),
        # A frame of 3 s advances the physics by 1 s of real time only (5 s simulated).
        ("4.00000", "3.00000", "-1.00000", "-170.12345", "2.00000"),
    ]))
    assert figures == {
        "chassis_x": "3.00000",
        "chassis_z": "-1.00000",
        "chassis_yaw": "-170.12345",
        "distance": "10.00000",
        "largest_tilt": "12.25000",
        "sim_seconds": "10.00000",
    }
    assert set(run_figures(run_csv([])).values()) == {""}


def test_figures_of_each_robot_of_a_world():
    # Robots "b" and "c" after the first; a body logged "d_chassis" has d_chassis_x but is no robot.
    robot = ["chassis_x", "chassis_y", "chassis_z", "chassis_yaw", "chassis_tilt"]
    header = ",".join(["time", *robot, *("b_" + c for c in robot), *("c_" + c for c in robot), "d_chassis_x",
                       "d_chassis_y", "d_chassis_z"])
    text = header + "\n0.1,0,0,0,0,1,5,0,0,7,2,0,0,0,0,0,1,2,3\n0.2,0,0,0,0,1,8,0,4,9,3,0,0,0,0,0,1,2,3\n"
    figures = run_figures(text)
    assert figures == {
        "chassis_x": "0", "chassis_z": "0", "chassis_yaw": "0", "distance": "0.00000", "largest_tilt": "1",
        "b_chassis_x": "8", "b_chassis_z": "4", "b_chassis_yaw": "9", "b_distance": "5.00000", "b_largest_tilt": "3",
        "c_chassis_x": "0", "c_chassis_z": "0", "c_chassis_yaw": "0", "c_distance": "0.00000", "c_largest_tilt": "0",
        "sim_seconds": "1.00000",
    }


def test_a_summary_of_runs_in_different_worlds_has_every_robot_once(tmp_path):
    def row(name, *robots):
        fields = {"name": name, "status": "ok", "error": "", "sim_seconds": "1", "wall_seconds": "0.1", "worker": ""}
        for prefix in ("", *robots):
            fields.update({prefix + c: "1" for c in ("chassis_x", "chassis_z", "chassis_yaw", "distance",
                                                     "largest_tilt")})
        return fields

    rows = [row("one"), row("two", "b_"), row("three", "c_", "b_")]
    path = str(tmp_path / "summary.csv")
    write_summary(path, rows)
    with open(path) as f:
        header, one, _, three = f.read().splitlines()
    assert header.split(",")[3:] == ["chassis_x", "chassis_z", "chassis_yaw", "distance", "largest_tilt",
                                     "b_chassis_x", "b_chassis_z", "b_chassis_yaw", "b_distance", "b_largest_tilt",
                                     "c_chassis_x", "c_chassis_z", "c_chassis_yaw", "c_distance", "c_largest_tilt",
                                     "sim_seconds", "wall_seconds", "worker"]
    assert one == "one,ok,," + "1," * 5 + "," * 10 + "1,0.1,"
    assert three == "three,ok,," + "1," * 15 + "1,0.1,"
    # Read back, a row has the columns of its own robots only.
    assert read_summary(path) == {r["name"]: r for r in rows}


@pytest.mark.parametrize("text, message", [
    (RUN_HEADER + "\n0.1,1,2\n", "line 2 has 3 fields, the header 15"),
    (run_csv([("0.1", "0", "0", "0", "0")]) + "0.2,x" + ",0" * 13 + "\n", "line 3 holds a field that is not a number"),
    ("time,speed\n0.1,2\n", "line 1 is not a run's header"),
])
def test_figures_of_no_run(text, message):
    with pytest.raises(ValueError, match=message):
        run_figures(text)


def test_figures_of_a_file_taken_a_line_at_a_time():
    text = run_csv([("0.5", "0", "0", "0", "1.5"), ("1.0", "3", "4", "10", "12.25")])
    assert run_figures(iter(text.splitlines(keepends=True))) == run_figures(text)


def test_earlier_summaries_that_are_not_read(tmp_path):
    path = tmp_path / "summary.csv"
    header = "name,status,error,chassis_x,chassis_z,chassis_yaw,distance,largest_tilt,sim_seconds,wall_seconds,worker"
    # A row of fields not the header's is left out; the others are kept when the table names them.
    path.write_text(header + "\na,ok,,1,2,3,4,5,6,7,w\nb,ok,,1,2\nc,ok,,1,2,3,4,5,6,7,w,extra\nd,ok,,1,2,3,4,5,6,7,w\n")
    assert list(read_summary(str(path))) == ["a", "d"]
    assert list(read_summary(str(path), {"d", "e"})) == ["d"]
    # Not the sweep's: a line beyond the bound, a FIFO that nobody writes (never waited on).
    path.write_text(header + "\na,ok," + "x" * (1 << 20) + "\n")
    assert read_summary(str(path)) == {}
    path.unlink()
    os.mkfifo(path)
    assert read_summary(str(path)) == {}
