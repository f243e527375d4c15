#!/usr/bin/python3
"""Steps per second of vorlix.VectorEnv at each number of environments, one thread each: the corridor
world and the lidar robot, a control period of 0.05 s, every environment given the same seeded
random actions. Prints, for each N, the environment steps a second of wall time (all environments
together), the speed-up over the first N and the process's CPU time per second of wall time (N
would be N threads always busy). Then the same drive three other ways, to tell where a shortfall
comes from: N Envs each stepped in its own thread with no batch (no thread waits for another at
each step, as the batch's threads do), N worlds alone in threads making only the calls a step makes
(command, advance, sensors), and N processes doing that, one world each (what the machine gives).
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


def actions(steps):
    return numpy.random.default_rng(0).uniform(0.3, 1, (steps, 2)).tolist()


def _env(args):
    return vorlix.Env(world=args.world, robot=args.robot, observation=args.observation, control_period=0.05,
                      time_limit=None)


def vector(n, args):
    """Steps a second and CPU per wall second of a VectorEnv of n."""
    with vorlix.VectorEnv(n, world=args.world, robot=args.robot, observation=args.observation,
                          control_period=0.05, time_limit=None) as envs:
        batches = [numpy.array([action] * n) for action in actions(args.steps)]
        envs.reset(seed=0)
        wall, cpu = time.perf_counter(), time.process_time()
        for batch in batches:
            envs.step(batch)
        wall, cpu = time.perf_counter() - wall, time.process_time() - cpu
    return n * args.steps / wall, cpu / wall


def in_threads(n, drive, things):
    """Steps a second and CPU per wall second of drive(thing) for each thing in its own thread."""
    workers = [threading.Thread(target=drive, args=(thing,)) for thing in things]
    wall, cpu = time.perf_counter(), time.process_time()
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    return wall, cpu


def envs_unbatched(n, args):
    envs = [_env(args) for _ in range(n)]
    for env in envs:
        env.reset(seed=0)
    drive = actions(args.steps)

    def run(env):
        for action in drive:
            env.step(action)

    wall, cpu = in_threads(n, run, envs)
    wall, cpu = time.perf_counter() - wall, time.process_time() - cpu
    return n * args.steps / wall, cpu / wall


def drive_world(world, drive):
    for left, right in drive:
        world.command(left, right)
        world.advance(0.05)
        world.sensors()


def threads(n, args):
    """The same calls on n worlds, one thread each, without the environments' Python."""
    worlds = [vorlix.World(world=args.world, robot=args.robot, seed=0) for _ in range(n)]
    drive = actions(args.steps)
    wall, cpu = in_threads(n, lambda world: drive_world(world, drive), worlds)
    wall, cpu = time.perf_counter() - wall, time.process_time() - cpu
    return n * args.steps / wall, cpu / wall


def _process(args, start, seconds):
    world = vorlix.World(world=args.world, robot=args.robot, seed=0)
    drive = actions(args.steps)
    start.wait()
    begin = time.perf_counter()
    drive_world(world, drive)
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
    kinds = [("VectorEnv", vector), ("Envs in threads, no batch", envs_unbatched), ("worlds in threads", threads),
             ("worlds in processes", processes)]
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
            print(f"{n:>4} {rate:>9.0f} {rate / first:>8.2f} {load:>8.2f}" if load == load else
                  f"{n:>4} {rate:>9.0f} {rate / first:>8.2f} {'-':>8}")


if __name__ == "__main__":
    main()
