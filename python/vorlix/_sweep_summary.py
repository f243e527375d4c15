"""OUT/summary.csv: one row per case, with figures read from the case's run CSV."""

import csv
import io
import math

from . import _sweep_files

# The physics clock's rules (world/PhysicsClock.h): a frame advances the world by five times its
# real time, and a frame longer than 1 s by 1 s only.
_TIME_SCALE = 5.0
_LONGEST_FRAME = 1.0

# A robot's figures; the first robot's under these names, each further robot's as NAME_...
ROBOT_FIGURES = ("chassis_x", "chassis_z", "chassis_yaw", "distance", "largest_tilt")
_FIRST = ("name", "status", "error")
_LAST = ("sim_seconds", "wall_seconds", "worker")
# The summary of runs in a world of one robot; further robots' columns come after the first's.
COLUMNS = _FIRST + ROBOT_FIGURES + _LAST


def simulated_seconds(times):
    """The physics time covered by frames ending at these real times (the CSV's time column)."""
    total, before = 0.0, 0.0
    for time in times:
        total += min(time - before, _LONGEST_FRAME)
        before = time
    return total * _TIME_SCALE


def robot_prefixes(header):
    """The column prefixes of the robots of a run CSV's header, in its order: "" for the first,
    "NAME_" for each further one. A moving body's columns end in _x, _y, _z only, so a robot is
    told by its yaw and tilt beside its position (a body logged "NAME_chassis" is not a robot)."""
    names = set(header)
    prefixes = [column[:-len("chassis_x")] for column in header if column.endswith("chassis_x")]
    return [p for p in prefixes if (p == "" or p.endswith("_"))
            and {p + "chassis_z", p + "chassis_yaw", p + "chassis_tilt"} <= names]


def run_figures(run_csv):
    """The summary's figures of one run CSV, as text: each robot's and the run's.

    Per robot (the first's under ROBOT_FIGURES' names, each further one's prefixed NAME_): the
    chassis's position and yaw in the last row; distance, its path length in the ground plane
    (x, z) from the first row to the last; largest_tilt, the most it leaned, in degrees. And
    sim_seconds, the physics time the run covered. A run of no rows has no figures (empty texts).
    """
    lines = run_csv.splitlines()
    header = lines[0].split(",") if lines else []
    prefixes = robot_prefixes(header) or [""]
    figures = {p + name: "" for p in prefixes for name in ROBOT_FIGURES}
    figures["sim_seconds"] = ""
    rows = [line.split(",") for line in lines[1:] if line]
    if not rows:
        return figures
    col = {name: i for i, name in enumerate(header)}
    last = rows[-1]
    for p in prefixes:
        x, z, tilt = col[p + "chassis_x"], col[p + "chassis_z"], col[p + "chassis_tilt"]
        # The last row's texts as the run printed them, so the summary matches NAME.csv digit for digit.
        for name in ("chassis_x", "chassis_z", "chassis_yaw"):
            figures[p + name] = last[col[p + name]]
        distance = 0.0
        for before, after in zip(rows, rows[1:]):
            distance += math.hypot(float(after[x]) - float(before[x]), float(after[z]) - float(before[z]))
        figures[p + "distance"] = f"{distance:.5f}"
        figures[p + "largest_tilt"] = max((r[tilt] for r in rows), key=float)
    figures["sim_seconds"] = f"{simulated_seconds([float(r[col['time']]) for r in rows]):.5f}"
    return figures


def ok_row(name, run_csv, wall_seconds, worker):
    row = dict.fromkeys(COLUMNS, "")
    row.update(run_figures(run_csv), name=name, status="ok", worker=worker)
    if wall_seconds is not None:
        row["wall_seconds"] = f"{wall_seconds:.3f}"
    return row


def failed_row(name, error, wall_seconds=None, worker=""):
    row = dict.fromkeys(COLUMNS, "")
    row.update(name=name, status="failed", error=error, worker=worker)
    if wall_seconds is not None:
        row["wall_seconds"] = f"{wall_seconds:.3f}"
    return row


def summary_columns(rows):
    """The summary's header for these rows: the first robot's columns, then each further robot's in
    the order the rows first name it, so that rows of runs in different worlds share one table."""
    further = {}
    for row in rows:
        for column in row:
            if column not in COLUMNS:
                further.setdefault(column, None)
    return _FIRST + ROBOT_FIGURES + tuple(further) + _LAST


def _further_robots(fieldnames):
    """The further robots' prefixes of a summary's header, or None when it is not a summary's."""
    fieldnames = tuple(fieldnames or ())
    middle = fieldnames[len(_FIRST + ROBOT_FIGURES):]
    prefixes = [column[:-len("chassis_x")] for column in middle if column.endswith("_chassis_x")]
    further = tuple(p + name for p in prefixes for name in ROBOT_FIGURES)
    return prefixes if fieldnames == _FIRST + ROBOT_FIGURES + further + _LAST else None


def read_summary(path):
    """The rows of an earlier summary by name; none when there is no readable summary. A row keeps
    only the further robots' columns its case has (not blank)."""
    try:
        with open(path, newline="", encoding="utf-8") as f:
            reader = csv.DictReader(f)
            prefixes = _further_robots(reader.fieldnames)
            if prefixes is None:
                return {}
            rows = {}
            for row in reader:
                for p in prefixes:
                    if all(row[p + name] == "" for name in ROBOT_FIGURES):
                        for name in ROBOT_FIGURES:
                            del row[p + name]
                rows[row["name"]] = row
            return rows
    except (OSError, UnicodeDecodeError, csv.Error):
        return {}


def write_summary(path, rows):
    text = io.StringIO()
    writer = csv.DictWriter(text, fieldnames=summary_columns(rows), restval="", lineterminator="\n")
    writer.writeheader()
    writer.writerows(rows)
    _sweep_files.write_whole(path, text.getvalue())
