"""The sweep's table (CASES.json) and the summary's figures, without running anything."""

import json
import os

import pytest

from vorlix._sweep_cases import Case, CasesError, load_cases
from vorlix._sweep_summary import run_figures


def write_table(folder, cases):
    path = os.path.join(folder, "cases.json")
    with open(path, "w") as f:
        json.dump({"cases": cases}, f)
    return path


def test_grid_expands_to_the_product_with_paths_beside_the_table(tmp_path):
    path = write_table(tmp_path, [
        {"name": "plain", "script": "drives/go.txt", "frame": 0.05, "mesh": "/hulls/wide.stl"},
        {"name": "turn", "controller": "ctl.py", "grid": {"duration": [5, 0.5], "robot": ["r/a.json", "b v2.json"]}},
    ])
    cases = load_cases(path)
    assert [c.name for c in cases] == [
        "plain",
        "turn-duration=5-robot=a",
        "turn-duration=5-robot=b_v2",
        "turn-duration=0.5-robot=a",
        "turn-duration=0.5-robot=b_v2",
    ]
    assert cases[0] == Case(name="plain", script=os.path.join(tmp_path, "drives", "go.txt"), frame=0.05,
                            mesh="/hulls/wide.stl")
    assert cases[2].run_arguments() == {
        "controller": os.path.join(tmp_path, "ctl.py"),
        "robot": os.path.join(tmp_path, "b v2.json"),
        "duration": 5,
    }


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
    ([{"name": "a", "durration": 5}], "unknown field durration"),
    ([{"name": "a", "robot": "r.json"}], "a script or a controller must drive"),
    ([{"name": "a", "duration": -1}], "duration must be a number of seconds above 0"),
    ([{"name": "a", "frame": "1/60"}], "frame must be a number of seconds above 0"),
    ([{"name": "a", "duration": True}], "duration must be a number"),
    ([{"name": "a", "robot": 3}], "robot must be a file name"),
    ([{"name": "a", "duration": 5, "grid": {"duration": [1]}}], "both in the case and in its grid"),
    ([{"name": "a", "grid": {"duration": []}}], "a list of one value or more"),
    ([{"name": "a", "grid": {"name": ["b"]}}], 'grid field "name" is not one of'),
    ([{"name": "a", "grid": {"frame": [0.1, 0]}}], "frame must be a number of seconds above 0"),
])
def test_refused_tables_name_the_fault(tmp_path, cases, message):
    with pytest.raises(CasesError, match=message.replace("(", r"\(")):
        load_cases(write_table(tmp_path, cases))


@pytest.mark.parametrize("text, message", [
    ('{"cases": [', "is not JSON"),
    ('[{"name": "a"}]', 'a list "cases"'),
])
def test_unreadable_tables(tmp_path, text, message):
    path = tmp_path / "cases.json"
    path.write_text(text)
    with pytest.raises(CasesError, match=message):
        load_cases(str(path))
    with pytest.raises(CasesError, match="cannot read"):
        load_cases(str(tmp_path / "missing.json"))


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
