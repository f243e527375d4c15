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
# After the fixed columns: each param of the cases as params.NAME, then each metric by its name.
PARAM_PREFIX = "params."
# A failed run's message in the summary is cut to this length: a controller's exception may say
# anything, and every row is held while the sweep runs.
MAX_ERROR_CHARS = 2000
# An earlier summary is read back, a line at a time, up to these sizes: at most MAX_CASES rows of
# some 2 kB for a world of a few robots, a line of 1 MiB for the header of thousands. A larger one
# is passed over and its rows made again from the CSVs (only their wall_seconds and worker are lost).
MAX_SUMMARY_BYTES = 256 << 20
MAX_SUMMARY_LINE_BYTES = 1 << 20


def robot_prefixes(header):
    """The column prefixes of the robots of a run CSV's header, in its order: "" for the first,
    "NAME_" for each further one. A moving body's columns end in _x, _y, _z only, so a robot is
    told by its yaw and tilt beside its position (a body logged "NAME_chassis" is not a robot)."""
    names = set(header)
    prefixes = [column[:-len("chassis_x")] for column in header if column.endswith("chassis_x")]
    return [p for p in prefixes if (p == "" or p.endswith("_"))
            and {p + "chassis_z", p + "chassis_yaw", p + "chassis_tilt"} <= names]


class _Track:
    """One robot's figures, gathered a row at a time."""

    def __init__(self, col, prefix):
        self.prefix = prefix
        self.x, self.z, self.tilt = (col[prefix + name] for name in ("chassis_x", "chassis_z", "chassis_tilt"))
        self.at = None
        self.distance = 0.0
        self.largest = None

    def add(self, row):
        x, z, tilt = float(row[self.x]), float(row[self.z]), float(row[self.tilt])
        if self.at is not None:
            self.distance += math.hypot(x - self.at[0], z - self.at[1])
        self.at = x, z
        if self.largest is None or tilt > float(self.largest):
            self.largest = row[self.tilt]


def run_figures(run_csv):
    """The summary's figures of one run CSV, as text: each robot's and the run's.

    Per robot (the first's under ROBOT_FIGURES' names, each further one's prefixed NAME_): the
    chassis's position and yaw in the last row; distance, its path length in the ground plane
    (x, z) from the first row to the last; largest_tilt, the most it leaned, in degrees. And
    sim_seconds, the physics time the run covered. A run of no rows has no figures (empty texts).

    run_csv is the CSV's text or its lines, taken one at a time (an open file's: a long run is
    never held whole). ValueError names the line of a header or row that is not a run's.
    """
    lines = iter(run_csv.splitlines() if isinstance(run_csv, str) else run_csv)
    header = next(lines, "").rstrip("\r\n").split(",")
    found = robot_prefixes(header)
    prefixes = found or [""]
    figures = {p + name: "" for p in prefixes for name in ROBOT_FIGURES}
    figures["sim_seconds"] = ""
    col = {name: i for i, name in enumerate(header)}
    tracks = [_Track(col, p) for p in found] if header[0] == "time" else []
    last = None
    sim_seconds, before = 0.0, 0.0
    for number, line in enumerate(lines, 2):
        line = line.rstrip("\r\n")
        if not line:
            continue
        if not tracks:
            raise ValueError("line 1 is not a run's header (time, then a robot's chassis_x ...)")
        row = line.split(",")
        if len(row) != len(header):
            raise ValueError(f"line {number} has {len(row)} fields, the header {len(header)}")
        try:
            time = float(row[0])
            for track in tracks:
                track.add(row)
        except ValueError:
            raise ValueError(f"line {number} holds a field that is not a number") from None
        # The physics clock's rule: a frame longer than 1 s advances the world by 1 s only.
        sim_seconds += min(time - before, _LONGEST_FRAME)
        before = time
        last = row
    if last is None:
        return figures
    for track in tracks:
        p = track.prefix
        # The last row's texts as the run printed them, so the summary matches NAME.csv digit for digit.
        for name in ("chassis_x", "chassis_z", "chassis_yaw"):
            figures[p + name] = last[col[p + name]]
        figures[p + "distance"] = f"{track.distance:.5f}"
        figures[p + "largest_tilt"] = track.largest
    figures["sim_seconds"] = f"{sim_seconds * _TIME_SCALE:.5f}"
    return figures


def ok_row(name, run_csv, wall_seconds, worker):
    row = dict.fromkeys(COLUMNS, "")
    row.update(run_figures(run_csv), name=name, status="ok", worker=worker)
    if wall_seconds is not None:
        row["wall_seconds"] = f"{wall_seconds:.3f}"
    return row


def cut_error(error):
    return error if len(error) <= MAX_ERROR_CHARS else error[:MAX_ERROR_CHARS - 3] + "..."


def failed_row(name, error, wall_seconds=None, worker=""):
    error = cut_error(error)
    row = dict.fromkeys(COLUMNS, "")
    row.update(name=name, status="failed", error=error, worker=worker)
    if wall_seconds is not None:
        row["wall_seconds"] = f"{wall_seconds:.3f}"
    return row


def _robot_columns(row):
    """The further robots' columns of a row: NAME_ + each robot figure, all five there."""
    prefixes = [c[:-len("chassis_x")] for c in row if c.endswith("_chassis_x") and c not in COLUMNS]
    return {p + name for p in prefixes if all(p + f in row for f in ROBOT_FIGURES) for name in ROBOT_FIGURES}


def is_metric_name(name, row=()):
    """Whether a metric may take this name as its column beside the row's: none of the fixed or
    params columns, nor one of the row's robots'."""
    return (isinstance(name, str) and name != "" and name not in COLUMNS and not name.startswith(PARAM_PREFIX)
            and name not in _robot_columns(row) and "\n" not in name and "\r" not in name)


def summary_columns(rows):
    """The summary's header for these rows: the first robot's columns, then each further robot's in
    the order the rows first name it, so that rows of runs in different worlds share one table; after
    the fixed columns, the params and the metrics in the order the rows first name them."""
    further, params, metrics = {}, {}, {}
    for row in rows:
        robots = _robot_columns(row)
        for column in row:
            if column in COLUMNS:
                continue
            if column in robots:
                further.setdefault(column, None)
            elif column.startswith(PARAM_PREFIX):
                params.setdefault(column, None)
            else:
                metrics.setdefault(column, None)
    return _FIRST + ROBOT_FIGURES + tuple(further) + _LAST + tuple(params) + tuple(metrics)


def _further_robots(fieldnames):
    """The further robots' prefixes and the params and metrics columns of a summary's header, or None
    when it is not a summary's."""
    fieldnames = tuple(fieldnames or ())
    if _LAST[0] not in fieldnames:
        return None
    end = fieldnames.index(_LAST[0]) + len(_LAST)
    middle = fieldnames[len(_FIRST + ROBOT_FIGURES):end]
    prefixes = [column[:-len("chassis_x")] for column in middle if column.endswith("_chassis_x")]
    further = tuple(p + name for p in prefixes for name in ROBOT_FIGURES)
    if fieldnames[:end] != _FIRST + ROBOT_FIGURES + further + _LAST:
        return None
    return prefixes, fieldnames[end:]


def read_summary(path, names=None):
    """The rows of an earlier summary by name (only those of names, when given); none when there is no
    readable summary: one that is not a regular file, not a summary's header, larger than
    MAX_SUMMARY_BYTES or not UTF-8. A row of fields not the header's is left out. A row keeps only
    the further robots' columns its case has (not blank)."""
    f = _sweep_files.open_regular(path)
    if f is None:
        return {}
    try:
        with f:
            lines = _sweep_files.bounded_lines(f, MAX_SUMMARY_LINE_BYTES, MAX_SUMMARY_BYTES)
            reader = csv.DictReader(lines)
            header = _further_robots(reader.fieldnames)
            if header is None:
                return {}
            prefixes, extra = header
            rows = {}
            for row in reader:
                if None in row or None in row.values() or (names is not None and row["name"] not in names):
                    continue
                for p in prefixes:
                    if all(row[p + name] == "" for name in ROBOT_FIGURES):
                        for name in ROBOT_FIGURES:
                            del row[p + name]
                # A param that another case has, blank here: this case has none. A blank metric is
                # the metric's own "no value" (None), and stays.
                for column in extra:
                    if column.startswith(PARAM_PREFIX) and row[column] == "":
                        del row[column]
                rows[row["name"]] = row
            return rows
    except (OSError, ValueError, csv.Error):  # ValueError: beyond the bound, or not UTF-8
        return {}


def write_summary(path, rows):
    text = io.StringIO()
    writer = csv.DictWriter(text, fieldnames=summary_columns(rows), restval="", lineterminator="\n")
    writer.writeheader()
    writer.writerows(rows)
    _sweep_files.write_whole(path, text.getvalue())
