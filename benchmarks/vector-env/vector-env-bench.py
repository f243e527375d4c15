#!/usr/bin/python3
"""Steps per second of vorlix.VectorEnv at each number of environments, one thread each: the corridor
world and the lidar robot, random actions, a control period of 0.05 s. Prints, for each N, the
environment steps a second of wall time (all environments together), the speed-up over the first
N and the process's CPU time per second of wall time (N would be N threads always busy). Then the
same for the worlds alone, each thread making only the calls a step makes (command, advance(0.05),
sensors) in a loop, and for N processes doing that, one world each: what the core scales to in
threads, and what the machine gives N processes, beside which the environments' figure shows the
cost of the Python around each step (run with the GIL held, one thread at a time).
Run from build/bin with the package on the path:
PYTHONPATH=../python /usr/bin/python3 vector-env-bench.py [--envs 1 2 4 8] [--steps 400] [--repeat 3]
"""
import argparse
import multiprocessing
import os
import threading
import time

import numpy

import vorlix


def vector(n, args):
    """Steps a second and CPU per wall second of a VectorEnv of n."""
    with vorlix.VectorEnv(n, world=args.world, robot=args.robot, observation=args.observation,
                          control_period=0.05, time_limit=None) as envs:
        rng = numpy.random.default_rng(0)
        actions = [rng.uniform(0.3, 1, (n, 2)) for _ in range(args.steps)]
        envs.reset(seed=0)
        wall, cpu = time.perf_counter(), time.process_time()
        for action in actions:
            envs.step(action)
        wall, cpu = time.perf_counter() - wall, time.process_time() - cpu
    return n * args.steps / wall, cpu / wall


def drive(world, steps):
    for i in range(steps):
        world.command(0.6, 0.5 + 0.4 * (i % 40 < 20))
        world.advance(0.05)
        world.sensors()


def threads(n, args):
    """The same calls on n worlds, one thread each, without the environments' Python."""
    worlds = [vorlix.World(world=args.world, robot=args.robot, seed=i) for i in range(n)]
    workers = [threading.Thread(target=drive, args=(w, args.steps)) for w in worlds]
    wall, cpu = time.perf_counter(), time.process_time()
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    wall, cpu = time.perf_counter() - wall, time.process_time() - cpu
    return n * args.steps / wall, cpu / wall


def _process(args, start, seconds):
    world = vorlix.World(world=args.world, robot=args.robot)
    start.wait()
    begin = time.perf_counter()
    drive(world, args.steps)
    seconds.put(time.perf_counter() - begin)


def processes(n, args):
    """The same calls in n processes, a world each: steps a second of them together."""
    context = multiprocessing.get_context("fork")
    start, seconds = context.Barrier(n + 1), context.Queue()
    children = [context.Process(target=_process, args=(args, start, seconds)) for _ in range(n)]
    for child in children:
        child.start()
    start.wait()
    wall = time.perf_counter()
    slowest = max(seconds.get() for _ in children)
    wall = time.perf_counter() - wall
    for child in children:
        child.join()
    return n * args.steps / max(wall, slowest), float("nan")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--envs", type=int, nargs="+", default=[1, 2, 4, 8], help="numbers of environments")
    parser.add_argument("--steps", type=int, default=400, help="batched steps per run (default 400: 20 s)")
    parser.add_argument("--repeat", type=int, default=3, help="runs of each, the fastest counts (default 3)")
    parser.add_argument("--world", default="worlds/corridor.json")
    parser.add_argument("--robot", default="robots/sensing.json")
    parser.add_argument("--observation", nargs="+", default=["scan", "bumper"], help="the sensors observed")
    args = parser.parse_args()
    print(f"{args.world}, {args.robot}, observing {' '.join(args.observation)}; {os.cpu_count()} CPUs, "
          f"load {os.getloadavg()[0]:.1f}")
    kinds = [("VectorEnv", vector), ("worlds in threads", threads), ("worlds in processes", processes)]
    # Each kind and size in turn within a repeat, so that a change of the machine's load falls on all alike.
    best = {}
    for _ in range(args.repeat):
        for kind, measure in kinds:
            for n in args.envs:
                rate, load = measure(n, args)
                if rate > best.get((kind, n), (0, 0))[0]:
                    best[kind, n] = (rate, load)
    for kind, _ in kinds:
        print(f"\n{kind}\n{'N':>4} {'steps/s':>9} {'speed-up':>8} {'CPU/wall':>8}")
        first = best[kind, args.envs[0]][0]
        for n in args.envs:
            rate, load = best[kind, n]
            print(f"{n:>4} {rate:>9.0f} {rate / first:>8.2f} {load:>8.2f}")


if __name__ == "__main__":
    main()
