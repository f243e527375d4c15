#!/usr/bin/python3
"""Sweeps on a local cluster: cases per second for each number of workers, and the speed-up.
Run from build/bin with the package on the path:
PYTHONPATH=../python /usr/bin/python3 sweep-bench.py [--cases 200] [--seconds 10] [--workers 1 2] [--xargs]

Every case drives the same kind of figure (forward, a turn, forward) from a start time of its own,
for --seconds of simulated time in frames of 1/60 s. The time of a sweep includes starting and
stopping its cluster, as a user waits for both; the same sweep is also run on a cluster started
beforehand with as many workers, which shows the times to start and stop the cluster apart from
the sweep's own, the part that batching and the tasks in flight decide. --xargs also runs the same cases as `xargs -P N vorlix-sim run` does, one
process per case, N at a time, for the reference: no cluster to start.
"""

import argparse
import json
import os
import subprocess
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
    with open(os.path.join(folder, "drives.txt"), "w") as f:
        f.write("".join(entry["script"] + "\n" for entry in entries))
    path = os.path.join(folder, "cases.json")
    with open(path, "w") as f:
        json.dump({"cases": entries}, f)
    return path


def _on_a_started_cluster(table, out, workers):
    """(seconds to start a local cluster of that many workers and wait for all of them, seconds of
    the sweep on it, seconds to stop it): the sweep's own part apart from the cluster's."""
    start = time.perf_counter()
    client, cluster = sweep._client(None, workers, workers)
    try:
        client.wait_for_workers(workers, timeout=120)
        started = time.perf_counter()
        rows = sweep.run_sweep(table, out, scheduler=cluster.scheduler_address, progress=None)
        swept = time.perf_counter()
    finally:
        client.close()
        cluster.close()
    if any(r["status"] == "failed" for r in rows):
        raise RuntimeError(next(r["error"] for r in rows if r["error"]))
    return started - start, swept - started, time.perf_counter() - swept


def _xargs_seconds(folder, workers, seconds):
    start = time.perf_counter()
    with open(os.path.join(folder, "drives.txt")) as drives:
        subprocess.run(["xargs", "-P", str(workers), "-n", "1", os.path.abspath("vorlix-sim"), "run", "--duration",
                        f"{seconds / _TIME_SCALE:g}"], stdin=drives, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def _speed_ups(what, seconds, workers):
    first = workers[0]
    for n in workers[1:]:
        speed_up = seconds[first] / seconds[n]
        print(f"{what}: speed-up of {n} worker(s) over {first}: {speed_up:.2f}x ({speed_up / (n / first):.2f} x N)")


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cases", type=int, default=200)
    parser.add_argument("--seconds", type=float, default=10, help="simulated seconds per case")
    parser.add_argument("--workers", type=int, nargs="+", default=[1, 2])
    parser.add_argument("--xargs", action="store_true", help="also run the cases through xargs -P N vorlix-sim run")
    args = parser.parse_args(argv)
    with tempfile.TemporaryDirectory() as folder:
        table = _table(folder, args.cases, args.seconds)
        totals, running, through_xargs = {}, {}, {}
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
            started, swept, stopped = _on_a_started_cluster(table, os.path.join(folder, f"again{workers}"), workers)
            totals[workers], running[workers] = wall, swept
            print(f"{workers} worker(s): {len(rows)} cases of {args.seconds:g} s simulated in {wall:.2f} s: "
                  f"{len(rows) / wall:.2f} cases/s (runs took {run_seconds / len(rows):.3f} s each on their worker); "
                  f"on a cluster started beforehand: start {started:.2f} s, sweep {swept:.2f} s, stop {stopped:.2f} s")
            if args.xargs:
                through_xargs[workers] = _xargs_seconds(folder, workers, args.seconds)
                print(f"  xargs -P {workers} vorlix-sim run: {through_xargs[workers]:.2f} s")
        _speed_ups("the sweep", totals, args.workers)
        _speed_ups("the sweep on a cluster started beforehand", running, args.workers)
        if args.xargs:
            _speed_ups("xargs", through_xargs, args.workers)
    return 0


# The local cluster's worker processes import this script again: only the first process runs it.
if __name__ == "__main__":
    sys.exit(main())
