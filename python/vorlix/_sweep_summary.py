"""OUT/summary.csv: one row per case, with figures read from the case's run CSV."""

import csv
import io
import math

from . import _sweep_files

# The physics clock's rules (world/PhysicsClock.h): a frame advances the world by five times its
# real time, and a frame longer than 1 s by 1 s only.
_TIME_SCALE = 5.0
_LONGEST_FRAME = 1.0

COLUMNS = ("name", "status", "error", "chassis_x", "chassis_z", "chassis_yaw", "distance", "largest_tilt",
           "sim_seconds", "wall_seconds", "worker")


def simulated_seconds(times):
    """The physics time covered by frames ending at these real times (the CSV's time column)."""
    total, before = 0.0, 0.0
    for time in times:
        total += min(time - before, _LONGEST_FRAME)
        before = time
    return total * _TIME_SCALE


def run_figures(run_csv):
    """The summary's figures of one run CSV, as text.

    distance: the chassis's path length in the ground plane (x, z) from the first row to the last;
    largest_tilt: the most the chassis leaned, in degrees; sim_seconds: the physics time the run
    covered. A run of no rows has no figures (empty texts).
    """
    lines = run_csv.splitlines()
    header = lines[0].split(",") if lines else []
    figures = dict.fromkeys(("chassis_x", "chassis_z", "chassis_yaw", "distance", "largest_tilt", "sim_seconds"), "")
    rows = [line.split(",") for line in lines[1:] if line]
    if not rows:
        return figures
    col = {name: header.index(name) for name in ("time", "chassis_x", "chassis_z", "chassis_yaw", "chassis_tilt")}
    last = rows[-1]
    # The last row's texts as the run printed them, so the summary matches NAME.csv digit for digit.
    for name in ("chassis_x", "chassis_z", "chassis_yaw"):
        figures[name] = last[col[name]]
    distance = 0.0
    for before, after in zip(rows, rows[1:]):
        distance += math.hypot(float(after[col["chassis_x"]]) - float(before[col["chassis_x"]]),
                               float(after[col["chassis_z"]]) - float(before[col["chassis_z"]]))
    figures["distance"] = f"{distance:.5f}"
    figures["largest_tilt"] = max((r[col["chassis_tilt"]] for r in rows), key=float)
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


def read_summary(path):
    """The rows of an earlier summary by name; none when there is no readable summary."""
    try:
        with open(path, newline="", encoding="utf-8") as f:
            reader = csv.DictReader(f)
            if tuple(reader.fieldnames or ()) != COLUMNS:
                return {}
            return {row["name"]: row for row in reader}
    except (OSError, UnicodeDecodeError, csv.Error):
        return {}


def write_summary(path, rows):
    text = io.StringIO()
    writer = csv.DictWriter(text, fieldnames=COLUMNS, lineterminator="\n")
    writer.writeheader()
    writer.writerows(rows)
    _sweep_files.write_whole(path, text.getvalue())
