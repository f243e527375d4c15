#!/usr/bin/python3
"""Sweeps on a local cluster: cases per second for each number of workers, and the speed-up.
Run from build/bin with the package on the path:
PYTHONPATH=../python /usr/bin/python3 sweep-bench.py [--cases 200] [--seconds 10] [--workers 1 2]

Every case drives the same kind of figure (forward, a turn, forward) from a start time of its own,
for --seconds of simulated time in frames of 1/60 s. The time of a sweep includes starting and
stopping its cluster, as a user waits for both.
"""

import argparse
import json
import os
import sys
import tempfile
import time

from vorlix import sweep

# A frame of real time advances the world by five times that (the physics clock's time scale).
_TIME_SCALE = 5.0


def _table(folder, cases, seconds):
    entries = []
    for i in range(cases):
        start = 0.2 * seconds / _TIME_SCALE * i / cases
        script = os.path.join(folder, f"drive{i}.txt")
        with open(script, "w") as f:
            f.write(f"0 -\n{start:.4f} S\n{start + 0.5:.4f} Q\n{start + 0.8:.4f} S\n")
        entries.append({"name": f"case{i}", "script": script, "duration": seconds / _TIME_SCALE})
    path = os.path.join(folder, "cases.json")
    with open(path, "w") as f:
        json.dump({"cases": entries}, f)
    return path


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cases", type=int, default=200)
    parser.add_argument("--seconds", type=float, default=10, help="simulated seconds per case")
    parser.add_argument("--workers", type=int, nargs="+", default=[1, 2])
    args = parser.parse_args(argv)
    with tempfile.TemporaryDirectory() as folder:
        table = _table(folder, args.cases, args.seconds)
        rates = {}
        for workers in args.workers:
            out = os.path.join(folder, f"out{workers}")
            start = time.perf_counter()
            rows = sweep.run_sweep(table, out, workers=workers, progress=None)
            wall = time.perf_counter() - start
            failed = sum(r["status"] == "failed" for r in rows)
            if failed:
                print(f"{failed} cases failed, e.g. {next(r['error'] for r in rows if r['error'])}", file=sys.stderr)
                return 1
            run_seconds = sum(float(r["wall_seconds"]) for r in rows)
            rates[workers] = len(rows) / wall
            print(f"{workers} worker(s): {len(rows)} cases of {args.seconds:g} s simulated in {wall:.1f} s: "
                  f"{rates[workers]:.2f} cases/s (runs took {run_seconds / len(rows):.3f} s each on their worker)")
        first = args.workers[0]
        for workers in args.workers[1:]:
            print(f"speed-up of {workers} worker(s) over {first}: {rates[workers] / rates[first]:.2f}x")
    return 0


# The local cluster's worker processes import this script again: only the first process runs it.
if __name__ == "__main__":
    sys.exit(main())
