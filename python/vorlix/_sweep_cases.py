"""The table of a sweep: reading CASES.json, expanding its grids, checking names and fields."""

import dataclasses
import itertools
import json
import math
import os
import re

from ._sweep_files import SweepError, read_bounded

# A table is read up to the size and nesting of a world file. A table needs four levels; the bound
# keeps Python's recursive JSON decoder far from its recursion limit whatever the file holds.
MAX_TABLE_BYTES = 16 << 20
MAX_TABLE_DEPTH = 32
# The most cases one sweep runs, its grids expanded. Each case is a file of OUT and a row of the
# summary, which is held in memory and rewritten as cases end (about 20 MB at this bound); a grid
# that expands beyond it is far likelier a slip (a list too many, a zero too many) than a plan,
# and is refused before anything is expanded.
MAX_CASES = 100_000

# Fields that name a file, read relative to the folder of CASES.json.
PATH_FIELDS = ("script", "controller", "world", "robot", "scene", "mesh")
# Fields in seconds of real time, as `vorlix-sim run` takes them.
SECONDS_FIELDS = ("duration", "frame")
# The sensors' seed, as `vorlix-sim run --seed` takes it.
WHOLE_FIELDS = ("seed",)
CASE_FIELDS = PATH_FIELDS + SECONDS_FIELDS + WHOLE_FIELDS
# The case's values for its controllers' configure(params), any JSON values; a grid ranges over
# one of them as "params.NAME", and the summary shows each as its column params.NAME.
PARAMS = "params"
PARAM_PREFIX = "params."
# A param's name is part of a column's and, in a grid, of a case's name.
_PARAM_NAME = re.compile(r"[A-Za-z_][A-Za-z0-9_]{0,63}")
# The keys a table's top level may have: its cases, and a file of metrics(table, params) -> dict
# whose values become summary columns.
TABLE_KEYS = ("cases", "metrics")

# A case's name becomes OUT/NAME.csv: no separators, no leading dot (no "..", no hidden files),
# nothing a shell would expand. The length leaves room for ".csv.partial" within 255 bytes.
_NAME = re.compile(r"[A-Za-z0-9_][A-Za-z0-9_.,+=@-]{0,199}")
_NOT_IN_NAME = re.compile(r"[^A-Za-z0-9_.,+=@-]")
# OUT/summary.csv is the sweep's own; a case of that name would overwrite it.
_RESERVED = "summary"


class CasesError(SweepError):
    """A table that cannot be read or run as written; the message names the file, the case and the
    field."""


@dataclasses.dataclass(frozen=True)
class Case:
    """One run: paths are absolute, a field left out is None (the runner's default)."""

    name: str
    script: str = None
    controller: str = None
    world: str = None
    robot: str = None
    scene: str = None
    mesh: str = None
    duration: float = None
    frame: float = None
    seed: int = None
    # JSON values by name, or None when the case gives none: excluded from the hash, as a dict is
    # not hashable (a case is compared whole, never hashed).
    params: dict = dataclasses.field(default=None, hash=False)

    def run_arguments(self):
        """The fields the case sets, as keyword arguments of `vorlix.run`."""
        return {f: getattr(self, f) for f in CASE_FIELDS if getattr(self, f) is not None}


def _shown(value):
    """A value of the table as JSON writes it (escapes and all), cut short when long."""
    text = json.dumps(value)
    return text if len(text) <= 80 else text[:77] + "..."


def check_name(name, where):
    if not isinstance(name, str) or not _NAME.fullmatch(name):
        raise CasesError(
            f"{where}: the name {_shown(name)} is not a safe file name (letters, digits and "
            "_ . , + = @ -, not starting with . or -, at most 200 characters)")
    if name.lower() == _RESERVED:
        raise CasesError(f"{where}: the name {_shown(name)} is taken by the summary")


def _file_name(value):
    """Whether value can name a file: text without a NUL or an unpaired surrogate (JSON's "\\ud800")."""
    if not isinstance(value, str) or not value or "\0" in value:
        return False
    try:
        value.encode("utf-8")
    except UnicodeEncodeError:
        return False
    return True


def _seconds(value):
    """Whether value is a number of seconds above 0 that a float holds (JSON's integers have no bound)."""
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        return False
    try:
        return math.isfinite(float(value)) and value > 0
    except OverflowError:
        return False


def _check_value(field, value, where):
    if field in PATH_FIELDS:
        if not _file_name(value):
            raise CasesError(f"{where}: {field} must be a file name, not {_shown(value)}")
    elif field in WHOLE_FIELDS:
        if isinstance(value, bool) or not isinstance(value, int) or not 0 <= value < 2 ** 64:
            raise CasesError(f"{where}: {field} must be a whole number from 0 to 2^64 - 1, not {_shown(value)}")
    elif not _seconds(value):
        raise CasesError(f"{where}: {field} must be a number of seconds above 0, not {_shown(value)}")


def _suffix_value(field, value):
    """How a grid value shows in a case's name: a number as JSON writes it, a file by its stem, a
    param's text as it is."""
    if field in PATH_FIELDS:
        text = os.path.splitext(os.path.basename(value))[0]
    elif field.startswith(PARAM_PREFIX) and isinstance(value, str):
        text = value
    else:
        text = json.dumps(value)
    return _NOT_IN_NAME.sub("_", text)


def param_text(value):
    """A param's value as its summary cell shows it: text as it is, anything else as JSON writes it."""
    return value if isinstance(value, str) else json.dumps(value)


def _check_param_name(name, where):
    if not isinstance(name, str) or not _PARAM_NAME.fullmatch(name):
        raise CasesError(f"{where}: the param name {_shown(name)} is not a name (letters, digits and _, not "
                         "starting with a digit, at most 64 characters)")




# Strings (escapes and all) and whatever is not a bracket: what the nesting count skips. A string
# left open runs to the end of the text, so that no quote is scanned for its end twice (a text of
# many open quotes would take quadratic time) and its brackets are not counted: the decoder stops
# there too.
_NOT_NESTING = re.compile(r'"[^"\\]*(?:\\.[^"\\]*)*(?:"|\\?\Z)|[^\[\]{}"]+', re.DOTALL)
_NESTING_STEP = [0] * 256
_NESTING_STEP[ord("[")] = _NESTING_STEP[ord("{")] = 1
_NESTING_STEP[ord("]")] = _NESTING_STEP[ord("}")] = -1


def _deepest(text):
    """How deep the arrays and objects of JSON text nest: the most brackets open at once outside
    strings. Counted on the text, since Python's decoder recurses once per level and would fail
    (RecursionError) before telling; for text that is not JSON, at least as deep as the decoder gets."""
    brackets = _NOT_NESTING.sub("", text).encode("utf-8")
    return max(itertools.accumulate(map(_NESTING_STEP.__getitem__, brackets)), default=0)


class _FieldTwice(Exception):
    pass


def _object(pairs):
    """A JSON object that refuses a field given twice (the decoder would keep the last one silently)."""
    fields = dict(pairs)
    if len(fields) != len(pairs):
        seen = set()
        for field, _ in pairs:
            if field in seen:
                raise _FieldTwice(field)
            seen.add(field)
    return fields


def _read_table(path):
    try:
        data = read_bounded(path, MAX_TABLE_BYTES, "sweep table")
    except SweepError as e:
        raise CasesError(str(e)) from None
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        raise CasesError(f"{path}: not UTF-8 text (byte {e.start})") from None
    del data
    if _deepest(text) > MAX_TABLE_DEPTH:
        raise CasesError(f"{path}: nested deeper than {MAX_TABLE_DEPTH} levels")
    try:
        return json.loads(text, object_pairs_hook=_object)
    except _FieldTwice as e:
        raise CasesError(f"{path}: the field {_shown(e.args[0])} is given twice in one object") from None
    except ValueError as e:  # JSONDecodeError, and an integer of more digits than Python converts
        raise CasesError(f"{path} is not JSON: {e}") from None


def _checked_grid(entry, where):
    """The entry's grid as (field, values) pairs in its order, every value checked; () for none."""
    grid = entry.get("grid")
    if grid is None:
        return ()
    if not isinstance(grid, dict) or not grid:
        raise CasesError(f"{where}: grid must be an object of fields and lists of values")
    for field, values in grid.items():
        param = isinstance(field, str) and field.startswith(PARAM_PREFIX)
        if param:
            _check_param_name(field[len(PARAM_PREFIX):], f"{where}: grid field {_shown(field)}")
            if field[len(PARAM_PREFIX):] in (entry.get(PARAMS) or {}):
                raise CasesError(f"{where}: {field} is set both in the case's params and in its grid")
        elif field not in CASE_FIELDS:
            raise CasesError(f"{where}: grid field {_shown(field)} is not one of {', '.join(CASE_FIELDS)} "
                             "or params.NAME")
        elif field in entry:
            raise CasesError(f"{where}: {field} is set both in the case and in its grid")
        if not isinstance(values, list) or not values:
            raise CasesError(f"{where}: grid field {field} must be a list of one value or more")
        if not param:
            for value in values:
                _check_value(field, value, f"{where}: grid")
    return tuple(grid.items())


def _combinations(entry, grid):
    """(name, grid fields) of each case an entry stands for, the first grid field varying slowest;
    one at a time, so that a grid of many thousand cases is never held whole."""
    if not grid:
        yield entry["name"], {}
        return
    fields = [field for field, _ in grid]
    for values in itertools.product(*(values for _, values in grid)):
        yield (entry["name"] + "".join(f"-{f}={_suffix_value(f, v)}" for f, v in zip(fields, values)),
               dict(zip(fields, values)))


class CaseTable:
    """The checked cases of a table, in its order: `len()` of them, `names`, and a `Case` at a time
    when iterated (again from the first each time). The grids expand as it is iterated, so that a
    table of many thousand cases holds only their names."""

    def __init__(self, path, folder, entries, names, metrics=None):
        self.path = path
        # The absolute path of the table's metrics file, or None.
        self.metrics = metrics
        self._folder = folder
        self._entries = entries
        self.names = names

    def __len__(self):
        return len(self.names)

    def __iter__(self):
        for entry, grid in self._entries:
            base = {k: v for k, v in entry.items() if k != "grid"}
            for name, values in _combinations(entry, grid):
                params = dict(base.get(PARAMS) or {})
                fields = dict(base, name=name)
                for field, value in values.items():
                    if field.startswith(PARAM_PREFIX):
                        params[field[len(PARAM_PREFIX):]] = value
                    else:
                        fields[field] = value
                fields[PARAMS] = params if PARAMS in base or params else None
                for field in PATH_FIELDS:
                    if field in fields:
                        fields[field] = os.path.normpath(os.path.join(self._folder, fields[field]))
                yield Case(**fields)


def load_cases(path):
    """The cases of the table at path, as a CaseTable: grids expanded, in the table's order.

    Raises CasesError for a table that cannot be read or run as written: every case is checked
    before any runs, so a typo does not surface an hour into a sweep. The table is read once, as a
    stream, up to MAX_TABLE_BYTES and MAX_TABLE_DEPTH levels; its grids may come to MAX_CASES cases,
    counted before any is made.
    """
    table = _read_table(path)
    if not isinstance(table, dict) or not isinstance(table.get("cases"), list):
        raise CasesError(f'{path}: expected an object with a list "cases"')
    unknown = [key for key in table if key not in TABLE_KEYS]
    if unknown:
        raise CasesError(f"{path}: unknown key {', '.join(map(_shown, unknown))} at the top (known: "
                         f"{', '.join(TABLE_KEYS)})")
    folder = os.path.dirname(os.path.abspath(path))
    metrics = table.get("metrics")
    if metrics is not None:
        if not _file_name(metrics):
            raise CasesError(f"{path}: metrics must be a file name, not {_shown(metrics)}")
        metrics = os.path.normpath(os.path.join(folder, metrics))
    entries = []
    first = {}  # each case's name, in order, to the name of the entry that makes it
    total = 0
    for index, entry in enumerate(table["cases"]):
        where = f"{path}: case {index + 1}"
        if not isinstance(entry, dict):
            raise CasesError(f"{where}: expected an object")
        check_name(entry.get("name"), where)
        where = f"{path}: case {entry['name']}"
        unknown = sorted(set(entry) - set(CASE_FIELDS) - {"name", "grid", PARAMS})
        if unknown:
            raise CasesError(f"{where}: unknown field {', '.join(map(_shown, unknown))} (known: name, grid, "
                             f"{PARAMS}, {', '.join(CASE_FIELDS)})")
        for field in CASE_FIELDS:
            if field in entry:
                _check_value(field, entry[field], where)
        if PARAMS in entry:
            if not isinstance(entry[PARAMS], dict):
                raise CasesError(f"{where}: params must be an object of names and JSON values")
            for name in entry[PARAMS]:
                _check_param_name(name, f"{where}: params")
        grid = _checked_grid(entry, where)
        count = math.prod(len(values) for _, values in grid)
        if count > MAX_CASES:
            raise CasesError(f"{where}: its grid expands to {count} cases, more than the {MAX_CASES} a sweep may run")
        total += count
        if total > MAX_CASES:
            raise CasesError(f"{where}: the table comes to {total} cases with this one's {count}, more than the "
                             f"{MAX_CASES} a sweep may run")
        # A world file's controllers may drive alone; whether it gives any is the run's to tell.
        if not {"script", "controller", "world"} & (set(entry) | {field for field, _ in grid}):
            raise CasesError(f"{where}: a script, a controller or a world's controllers must drive the robot")
        for name, _ in _combinations(entry, grid):
            check_name(name, where)
            if name in first:
                raise CasesError(f"{where}: a second case named {name} (the first is {path}: case {first[name]})")
            first[name] = entry["name"]
        entries.append((entry, grid))
    return CaseTable(path, folder, entries, list(first), metrics)
