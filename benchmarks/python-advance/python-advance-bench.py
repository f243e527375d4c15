#!/usr/bin/python3
"""The cost of driving the world from Python: SECONDS of simulated time through advance(0.01)
calls, against vorlix-sim running the same drive (frames of 0.002 s real time, one 0.01 s step
each, KEYS held: by default Q, the robot circling its braked right wheel on the ground) and against vorlix.run of it in-process. Prints the times, their
ratio and whether the drives ended in the same place. Run from build/bin with the package on the
path: PYTHONPATH=../python /usr/bin/python3 python-advance-bench.py [--seconds 60] [--repeat 3]
"""
import argparse
import os
import resource
import subprocess
import time

import vorlix


def cpu_seconds():
    """CPU time of this process and its finished children: what a loaded machine moves least."""
    own = resource.getrusage(resource.RUSAGE_SELF)
    children = resource.getrusage(resource.RUSAGE_CHILDREN)
    return own.ru_utime + own.ru_stime + children.ru_utime + children.ru_stime


def best(repeat, work):
    """The fastest of repeat runs: (CPU seconds, wall seconds, result)."""
    cpu, wall = [], []
    result = None
    for _ in range(repeat):
        start_cpu, start_wall = cpu_seconds(), time.perf_counter()
        result = work()
        cpu.append(cpu_seconds() - start_cpu)
        wall.append(time.perf_counter() - start_wall)
    return min(cpu), min(wall), result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=60, help="simulated seconds (default 60)")
    parser.add_argument("--repeat", type=int, default=3, help="runs of each, the fastest counts (default 3)")
    parser.add_argument("--keys", default="Q", help="the keys held all along (default Q)")
    parser.add_argument("--sim", default="./vorlix-sim", help="the vorlix-sim program (default ./vorlix-sim)")
    args = parser.parse_args()
    steps = round(args.seconds / 0.01)
    script = f"0 {args.keys}\n"
    duration = str(steps * 0.002)

    def python_advance():
        w = vorlix.World(mesh="robot3.3ds" if os.path.exists("robot3.3ds") else None)
        w.keys(args.keys)
        for _ in range(steps):
            w.advance(0.01)
        s = w.state()
        return f"{s.chassis_x:.5f},{s.chassis_z:.5f}"

    def sim():
        out = subprocess.run([args.sim, "run", "--frame", "0.002", "--duration", duration], input=script.encode(),
                             capture_output=True, check=True).stdout.decode()
        row = out.splitlines()[-1].split(",")
        return f"{row[1]},{row[3]}"

    def in_process():
        row = vorlix.run(script, frame=0.002, duration=float(duration)).splitlines()[-1].split(",")
        return f"{row[1]},{row[3]}"

    c_python, w_python, end_python = best(args.repeat, python_advance)
    c_sim, w_sim, end_sim = best(args.repeat, sim)
    c_run, w_run, end_run = best(args.repeat, in_process)
    print(f"{args.seconds:g} s simulated, {steps} steps of 0.01 s, {args.keys} held (CPU s / wall s, best of "
          f"{args.repeat})")
    print(f"  advance(0.01) x {steps} from Python: {c_python:.3f} / {w_python:.3f}  (ends at x,z = {end_python})")
    print(f"  vorlix-sim run --frame 0.002:        {c_sim:.3f} / {w_sim:.3f}  (ends at x,z = {end_sim})")
    print(f"  vorlix.run of the same script:       {c_run:.3f} / {w_run:.3f}  (ends at x,z = {end_run})")
    print(f"  ratio Python advance / vorlix-sim:   {c_python / c_sim:.3f} CPU, {w_python / w_sim:.3f} wall")
    print(f"  ratio Python advance / vorlix.run:   {c_python / c_run:.3f} CPU, {w_python / w_run:.3f} wall")
    print(f"  same end: {end_python == end_sim == end_run}")

if __name__ == "__main__":
    main()
