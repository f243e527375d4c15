#!/usr/bin/python3
"""Steps per second of vorlix.VectorEnv at each number of environments, one thread each: the corridor
world and the lidar robot, random actions, a control period of 0.05 s. Prints, for each N, the
environment steps a second of wall time (all environments together), the speed-up over the first
N, and the CPU time the process used per second of wall time (N would be full use of N threads).
Run from build/bin with the package on the path:
PYTHONPATH=../python /usr/bin/python3 vector-env-bench.py [--envs 1 2 4 8] [--steps 400] [--repeat 3]
"""
import argparse
import os
import time

import numpy

import vorlix


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--envs", type=int, nargs="+", default=[1, 2, 4, 8], help="numbers of environments")
    parser.add_argument("--steps", type=int, default=400, help="batched steps per run (default 400: 20 s)")
    parser.add_argument("--repeat", type=int, default=3, help="runs of each, the fastest counts (default 3)")
    parser.add_argument("--world", default="worlds/corridor.json")
    parser.add_argument("--robot", default="robots/sensing.json")
    parser.add_argument("--observation", nargs="+", default=["scan", "bumper"], help="the sensors observed")
    args = parser.parse_args()
    print(f"{args.world}, {args.robot}, observing {' '.join(args.observation)}; {os.cpu_count()} CPUs")
    print(f"{'envs':>4} {'steps/s':>9} {'speed-up':>8} {'CPU/wall':>8}")
    first = None
    for n in args.envs:
        rates, loads = [], []
        with vorlix.VectorEnv(n, world=args.world, robot=args.robot, observation=args.observation,
                              control_period=0.05, time_limit=None) as envs:
            rng = numpy.random.default_rng(0)
            actions = [rng.uniform(0.3, 1, (n, 2)) for _ in range(args.steps)]
            for _ in range(args.repeat):
                envs.reset(seed=0)
                wall, cpu = time.perf_counter(), time.process_time()
                for action in actions:
                    envs.step(action)
                wall, cpu = time.perf_counter() - wall, time.process_time() - cpu
                rates.append(n * args.steps / wall)
                loads.append(cpu / wall)
        rate = max(rates)
        first = first or rate
        print(f"{n:>4} {rate:>9.0f} {rate / first:>8.2f} {loads[rates.index(rate)]:>8.2f}")


if __name__ == "__main__":
    main()
