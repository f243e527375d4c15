"""Fuzzing the sweep's table reader: random and mutated tables either read or raise CasesError with a
message naming the table, never another exception.

A few thousand inputs from a fixed seed under CTest; VORLIX_SWEEP_FUZZ_SECONDS=N runs for N seconds
instead (.ci/fuzz), and VORLIX_FUZZ_ARTIFACTS=DIR keeps an input that fails there.
"""

import itertools
import json
import os
import random
import time

import pytest

from vorlix._sweep_cases import CASE_FIELDS, CasesError, load_cases

SEEDS = [
    {"cases": [
        {"name": "straight", "script": "drives/straight.txt"},
        {"name": "goal", "controller": "goal.py", "duration": 20, "frame": 0.02,
         "grid": {"robot": ["narrow.json", "wide.json"], "scene": ["flat.json", "ramp.json"]}},
        {"name": "duel", "duration": 4, "grid": {"world": ["arena.json", "maze.json"]}},
    ]},
    {"cases": [{"name": "turn", "script": "t.txt", "mesh": "/hulls/a.stl", "grid": {"duration": [1, 1.5, 2e-3]}}]},
    {"cases": []},
    {"metrics": "m.py", "cases": [{"name": "tune", "controller": "c.py", "params": {"kp": 1, "path": [[1, 2]]},
                                   "grid": {"params.kd": [0.5, "x", None], "seed": [1, 2]}}]},
]
# The fields a case's grid may range over beside CASE_FIELDS, and the keys of a case and a table.
PARAM_FIELDS = ("params.kp", "params.kd", "params.", "params.a-b")
# What a mutation splices in: JSON's punctuation and literals, numbers at the edges of what Python
# converts, escapes, the table's own words, text that is not UTF-8.
TOKENS = [b"[", b"]", b"{", b"}", b'"', b",", b":", b"\\", b"\\u", b"\\ud800", b"\\u0000", b"\x00", b"\xff",
          b"\xc3", b"NaN", b"Infinity", b"-Infinity", b"1e999", b"-0", b"0", b"1" * 5000, b"1e-400", b"true",
          b"null", b'"grid"', b'"name"', b'"cases"', b'"summary"', b'"../x"', b'"a/b"', b" " * 64,
          b'"params"', b'"metrics"', *(json.dumps(field).encode() for field in CASE_FIELDS + PARAM_FIELDS)]


def random_value(rng, depth=0):
    """A JSON value of any kind, nested a few levels at most."""
    kind = rng.randrange(8 if depth < 4 else 5)
    if kind == 0:
        return rng.choice([None, True, False])
    if kind == 1:
        return rng.choice([0, -1, 1, 2**63, 10**30, rng.randint(-9, 9)])
    if kind == 2:
        return rng.choice([0.0, -0.0, 1e308, 5e-324, rng.uniform(-5, 5)])
    if kind in (3, 4):
        return rng.choice(["", "a", "x.json", "summary", "..", "a" * 300, "\ud800", "é/ü.txt", "a\0b",
                           rng.choice(CASE_FIELDS), "grid"])
    if kind == 5:
        return [random_value(rng, depth + 1) for _ in range(rng.randrange(4))]
    keys = [*CASE_FIELDS, *PARAM_FIELDS, "name", "grid", "cases", "params", "metrics", "kp", "x"]
    return {rng.choice(keys): random_value(rng, depth + 1) for _ in range(rng.randrange(5))}


def random_case(rng):
    """A case that may well be one: a name, a field that drives, and others, some of them grids."""
    case = {"name": rng.choice(["a", "b-1", "a.b", "Summary", "x" * 190]),
            rng.choice(["script", "controller", "world"]): "go.txt"}
    for _ in range(rng.randrange(3)):
        case[rng.choice(CASE_FIELDS)] = rng.choice([0.5, 3, "f.json", random_value(rng)])
    if rng.random() < 0.3:
        case["params"] = rng.choice([{"kp": 1}, {}, random_value(rng)])
    if rng.random() < 0.5:
        case["grid"] = {rng.choice(CASE_FIELDS + PARAM_FIELDS): [rng.choice([1, 2.5, "a/b.json", "b.json", random_value(rng)])
                                                  for _ in range(rng.randrange(1, 4))]
                        for _ in range(rng.randrange(1, 4))}
    return case


def mutate_structure(rng, value):
    """value with one of its parts replaced, deepened, widened or dropped."""
    if isinstance(value, list) and not value and rng.random() < 0.8:
        return [random_case(rng) for _ in range(rng.randrange(1, 4))]
    if isinstance(value, dict) and value and rng.random() < 0.9:
        key = rng.choice(list(value))
        value = dict(value)
        choice = rng.random()
        if choice < 0.03:
            del value[key]
        elif choice < 0.08:
            value[key] = random_value(rng)
        elif choice < 0.2:
            value[rng.choice([*CASE_FIELDS, *PARAM_FIELDS, "name", "grid", "params", "metrics"])] = random_value(rng)
        else:
            value[key] = mutate_structure(rng, value[key])
        return value
    if isinstance(value, list) and value and rng.random() < 0.9:
        value = list(value)
        index = rng.randrange(len(value))
        choice = rng.randrange(4)
        if choice == 0:
            value[index] = mutate_structure(rng, value[index])
        elif choice == 1:
            value.extend(value[:rng.randrange(1, 4)])
        elif choice == 2:
            value.insert(index, random_case(rng))
        else:
            value.insert(index, random_value(rng))
        return value
    if isinstance(value, (list, dict)) and rng.random() < 0.7:
        return value
    if rng.random() < 0.1:
        for _ in range(rng.randrange(1, 40)):
            value = [value] if rng.random() < 0.5 else {"grid": value}
        return value
    return random_value(rng)


def mutate_bytes(rng, data):
    """data with a few bytes flipped, cut, spliced or repeated."""
    data = bytearray(data)
    for _ in range(rng.randrange(1, 5)):
        at = rng.randrange(len(data) + 1)
        choice = rng.randrange(5)
        if choice == 0 and data:
            data[min(at, len(data) - 1)] = rng.randrange(256)
        elif choice == 1:
            del data[at:at + rng.randrange(1, 16)]
        elif choice == 2:
            data[at:at] = rng.choice(TOKENS)
        elif choice == 3:
            end = min(len(data), at + rng.randrange(1, 64))
            data[at:at] = data[at:end] * rng.randrange(1, 8)
        else:
            del data[at:]
    return bytes(data)


def make_input(rng):
    seed = rng.choice(SEEDS)
    choice = rng.random()
    if choice < 0.5:
        for _ in range(rng.randrange(1, 4)):
            seed = mutate_structure(rng, seed)
        return json.dumps(seed, ensure_ascii=rng.random() < 0.5).encode("utf-8", "surrogatepass")
    if choice < 0.9:
        return mutate_bytes(rng, json.dumps(seed).encode())
    return json.dumps(random_value(rng), ensure_ascii=rng.random() < 0.5).encode("utf-8", "surrogatepass")


def read(path):
    """Reads the table and makes its cases (a few hundred at most: enough to run every path of it)."""
    table = load_cases(path)
    for case in itertools.islice(table, 500):
        case.run_arguments()
    return table


def test_every_table_reads_or_is_refused_with_a_message(tmp_path):
    seconds = float(os.environ.get("VORLIX_SWEEP_FUZZ_SECONDS", "0"))
    artifacts = os.environ.get("VORLIX_FUZZ_ARTIFACTS")
    rng = random.Random(20240103)
    path = str(tmp_path / "cases.json")
    deadline = time.monotonic() + seconds
    outcomes = {"read": 0, "refused": 0}
    for number in itertools.count():
        if (number >= 3000 and not seconds) or (seconds and time.monotonic() > deadline):
            break
        data = make_input(rng)
        with open(path, "wb") as f:
            f.write(data)
        try:
            read(path)
            outcomes["read"] += 1
        except CasesError as e:
            assert str(e).startswith(path) and len(str(e)) > len(path) + 2, (data[:200], str(e))
            outcomes["refused"] += 1
        except Exception as e:  # noqa: BLE001 - any other exception is the fault looked for
            if artifacts:
                os.makedirs(artifacts, exist_ok=True)
                with open(os.path.join(artifacts, f"sweep-table-{number}.json"), "wb") as f:
                    f.write(data)
            pytest.fail(f"input {number} ({data[:200]!r}...) raised {type(e).__name__}: {e}")
    # Both outcomes are reached, so the inputs are neither all rubbish nor all tables.
    assert outcomes["read"] > 0 and outcomes["refused"] > 0, outcomes
    print(f"{sum(outcomes.values())} tables: {outcomes}")
