#!/usr/bin/python3
"""The cost of episodes: World.restart() of the built-in world and of worlds/maze.json with the
sensing robot and with the camera robot (drawn offscreen), against 1 s of simulated time of each (the robot driving), and snapshot() and
restore() of a run SECONDS long (restore rebuilds and replays, so it grows with them). Prints
microseconds of CPU time per call, best of REPEAT rounds of N calls. Run from build/bin with the
package on the path: PYTHONPATH=../python /usr/bin/python3 python-episodes-bench.py [--calls 200]
"""
import argparse
import resource

import vorlix


def cpu_seconds():
    own = resource.getrusage(resource.RUSAGE_SELF)
    return own.ru_utime + own.ru_stime


def per_call(repeat, calls, work, prepare=None):
    """The fastest round's CPU microseconds per call of work(); prepare() runs before each call,
    outside the count."""
    best = float("inf")
    for _ in range(repeat):
        spent = 0.0
        for _ in range(calls):
            if prepare:
                prepare()
            start = cpu_seconds()
            work()
            spent += cpu_seconds() - start
        best = min(best, spent / calls)
    return best * 1e6


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--calls", type=int, default=200, help="calls per round (default 200)")
    parser.add_argument("--repeat", type=int, default=3, help="rounds, the fastest counts (default 3)")
    parser.add_argument("--seconds", type=float, nargs="+", default=[1, 10, 60],
                        help="lengths of the runs snapshots are taken of (default 1 10 60)")
    args = parser.parse_args()
    worlds = {
        "built-in world": lambda: vorlix.World(mesh="robot3.3ds"),
        "maze, sensing robot": lambda: vorlix.World(world="worlds/maze.json", robot="robots/sensing.json", seed=1),
        "maze, camera robot": lambda: vorlix.World(world="worlds/maze.json", robot="robots/camera.json"),
    }
    print(f"CPU microseconds per call, best of {args.repeat} rounds of {args.calls}")
    for name, make in worlds.items():
        w = make()

        def second():
            w.command(1, 0.7)
            w.advance(1.0)

        print(f"{name}:")
        print(f"  World(...):            {per_call(args.repeat, max(1, args.calls // 10), make):10.1f}")
        print(f"  restart():             {per_call(args.repeat, args.calls, w.restart, second):10.1f}")
        print(f"  1 s simulated:         {per_call(args.repeat, max(1, args.calls // 10), second, w.restart):10.1f}")
        for seconds in args.seconds:
            # A run as an episode's: a command every 0.05 s of simulated time, one advance each.
            w.restart()
            for i in range(round(seconds / 0.05)):
                w.command(1, 0.5 if i % 40 < 20 else 1)
                w.advance(0.05)
            snapshot = w.snapshot()
            calls = max(1, min(args.calls, round(args.calls / seconds)))
            print(f"  snapshot() at {seconds:g} s:   {per_call(args.repeat, calls, w.snapshot):10.1f}")
            print(f"  restore() to {seconds:g} s:    {per_call(args.repeat, calls, lambda: w.restore(snapshot)):10.1f}")


if __name__ == "__main__":
    main()
