"""The table of a sweep: reading CASES.json, expanding its grids, checking names and fields."""

import dataclasses
import itertools
import json
import math
import os
import re

# Fields that name a file, read relative to the folder of CASES.json.
PATH_FIELDS = ("script", "controller", "world", "robot", "scene", "mesh")
# Fields in seconds of real time, as `vorlix-sim run` takes them.
SECONDS_FIELDS = ("duration", "frame")
CASE_FIELDS = PATH_FIELDS + SECONDS_FIELDS

# A case's name becomes OUT/NAME.csv: no separators, no leading dot (no "..", no hidden files),
# nothing a shell would expand. The length leaves room for ".csv.partial" within 255 bytes.
_NAME = re.compile(r"[A-Za-z0-9_][A-Za-z0-9_.,+=@-]{0,199}")
_NOT_IN_NAME = re.compile(r"[^A-Za-z0-9_.,+=@-]")
# OUT/summary.csv is the sweep's own; a case of that name would overwrite it.
_RESERVED = "summary"


class CasesError(Exception):
    """A table that cannot be run as written; the message names the case and the field."""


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

    def run_arguments(self):
        """The fields the case sets, as keyword arguments of `vorlix.run`."""
        return {f: getattr(self, f) for f in CASE_FIELDS if getattr(self, f) is not None}


def check_name(name, where):
    if not isinstance(name, str) or not _NAME.fullmatch(name):
        raise CasesError(
            f"{where}: the name {json.dumps(name)} is not a safe file name (letters, digits and "
            "_ . , + = @ -, not starting with . or -, at most 200 characters)")
    if name.lower() == _RESERVED:
        raise CasesError(f"{where}: the name {json.dumps(name)} is taken by the summary")


def _check_value(field, value, where):
    if field in PATH_FIELDS:
        if not isinstance(value, str) or not value:
            raise CasesError(f"{where}: {field} must be a file name")
    elif isinstance(value, bool) or not isinstance(value, (int, float)) or not (math.isfinite(value) and value > 0):
        raise CasesError(f"{where}: {field} must be a number of seconds above 0, not {json.dumps(value)}")


def _suffix_value(field, value):
    """How a grid value shows in a case's name: a number as JSON writes it, a file by its stem."""
    text = os.path.splitext(os.path.basename(value))[0] if field in PATH_FIELDS else json.dumps(value)
    return _NOT_IN_NAME.sub("_", text)


def _expand(entry, where):
    """The cases one entry stands for: itself, or the product of its grid's values."""
    grid = entry.get("grid")
    if grid is None:
        return [dict(entry)]
    if not isinstance(grid, dict) or not grid:
        raise CasesError(f"{where}: grid must be an object of fields and lists of values")
    for field, values in grid.items():
        if field not in CASE_FIELDS:
            raise CasesError(f"{where}: grid field {json.dumps(field)} is not one of {', '.join(CASE_FIELDS)}")
        if field in entry:
            raise CasesError(f"{where}: {field} is set both in the case and in its grid")
        if not isinstance(values, list) or not values:
            raise CasesError(f"{where}: grid field {field} must be a list of one value or more")
        for value in values:
            _check_value(field, value, f"{where}: grid")
    base = {k: v for k, v in entry.items() if k != "grid"}
    fields = list(grid)
    expanded = []
    for values in itertools.product(*(grid[f] for f in fields)):
        case = dict(base)
        case.update(zip(fields, values))
        case["name"] = base["name"] + "".join(f"-{f}={_suffix_value(f, v)}" for f, v in zip(fields, values))
        expanded.append(case)
    return expanded


def load_cases(path):
    """The cases of the table at path, grids expanded, in the table's order.

    Raises CasesError for a table that cannot be read or run as written: every case is checked
    before any runs, so a typo does not surface an hour into a sweep.
    """
    try:
        with open(path, encoding="utf-8") as f:
            table = json.load(f)
    except (OSError, UnicodeDecodeError) as e:
        raise CasesError(f"cannot read {path}: {e.strerror if isinstance(e, OSError) else e}") from None
    except json.JSONDecodeError as e:
        raise CasesError(f"{path} is not JSON: {e}") from None
    if not isinstance(table, dict) or not isinstance(table.get("cases"), list):
        raise CasesError(f'{path}: expected an object with a list "cases"')
    folder = os.path.dirname(os.path.abspath(path))
    cases = []
    seen = {}
    for index, entry in enumerate(table["cases"]):
        where = f"{path}: case {index + 1}"
        if not isinstance(entry, dict):
            raise CasesError(f"{where}: expected an object")
        check_name(entry.get("name"), where)
        where = f"{path}: case {entry['name']}"
        unknown = sorted(set(entry) - set(CASE_FIELDS) - {"name", "grid"})
        if unknown:
            raise CasesError(f"{where}: unknown field {', '.join(unknown)} (known: name, grid, {', '.join(CASE_FIELDS)})")
        for fields in _expand(entry, where):
            name = fields["name"]
            check_name(name, where)
            if name in seen:
                raise CasesError(f"{where}: a second case named {name} (the first is {seen[name]})")
            seen[name] = where
            for field in CASE_FIELDS:
                if field in fields:
                    _check_value(field, fields[field], f"{path}: case {name}")
            # A world file's controllers may drive alone; whether it gives any is the run's to tell.
            if not {"script", "controller", "world"} & set(fields):
                raise CasesError(f"{path}: case {name}: a script, a controller or a world's controllers must "
                                 "drive the robot")
            for field in PATH_FIELDS:
                if field in fields:
                    fields[field] = os.path.normpath(os.path.join(folder, fields[field]))
            cases.append(Case(**fields))
    return cases
