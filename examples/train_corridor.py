#!/usr/bin/python3
"""Learns to drive the corridor of the sample worlds to its open end without touching a wall.

The policy is linear: seven of the lidar's beams (straight ahead, 20, 45 and 90 degrees to either
side), each divided by 100, and a constant give the robot's speed and turn, which make the wheel
commands (speed + turn, speed - turn). Its 16 weights are learnt by random search (the basic form
of augmented random search): each round tries the weights moved along a few random directions,
both ways, over the same seeded starts, and steps along the directions that did best, in
proportion to how much better each way was. The episodes of a round run side by side in a
``vorlix.VectorEnv``. Nothing but numpy is needed.

An episode starts with the robot turned a little (a seeded turn in place of 0.3 s) and seeded
sensor noise; it ends when the robot touches a wall (its bumper, or a lidar beam shorter than
CLEARANCE: the hull is about 13 from the lidar sideways), reaches the end (past END along +Z, after
the bend) or after TIME_LIMIT simulated seconds. The reward is the progress along the corridor's
middle line, less PENALTY for a touch. After training, the policy drives 10 held-out starts
(seeds the training never used) and the script prints in how many it reached the end.

    PYTHONPATH=build/python /usr/bin/python3 examples/train_corridor.py [--rounds 30] [--short]
"""
import argparse
import os
import sys

import numpy

import vorlix

HERE = os.path.dirname(os.path.abspath(__file__))
WORLD = os.path.join(HERE, "..", "data", "worlds", "corridor.json")
ROBOT = os.path.join(HERE, "..", "data", "robots", "sensing.json")

PERIOD = 0.05       # simulated seconds a command is held
TIME_LIMIT = 30.0   # simulated seconds: the corridor is about 500 long, at most 25 a second
TURN_STEPS = 6      # the seeded turn in place that starts an episode, in steps
CLEARANCE = 15.0    # a lidar beam shorter than this is a touch
END = 140.0         # chassis_z past which the second leg is driven to its end (the walls end at 160)
PENALTY = 100.0
BEAM_DEGREES = (-90, -45, -20, 0, 20, 45, 90)  # from ahead; positive toward the right (+Z)
HELD_OUT = range(1000, 1010)

# The corridor's middle line: the first leg along -X at z = -100 from the start at x = 140 to the
# bend at x = -140, the second along +Z from there. Progress is measured on the leg the robot is on.
BEND_X, FIRST_LEG_SIDE_Z = -140.0, -70.0


def progress(x, z):
    return 140.0 - max(x, BEND_X) + max(z - FIRST_LEG_SIDE_Z, 0.0)


def touching(state):
    return state.sensors["bumper"] == 1 or float(numpy.min(state.sensors["scan"])) < CLEARANCE


def reached(state):
    return state.chassis_z > END


def reward(state, action):
    """Progress over the step, from the chassis's velocity along the leg it is on."""
    vx, _, vz = state.chassis_velocity
    rate = (-vx if state.chassis_x > BEND_X else 0.0) + (vz if state.chassis_z > FIRST_LEG_SIDE_Z else 0.0)
    return rate * PERIOD - (PENALTY if touching(state) else 0.0)


def terminated(state):
    return touching(state) or reached(state)


ENV = dict(world=WORLD, robot=ROBOT, control_period=PERIOD, observation=["scan"], reward=reward,
           terminated=terminated, time_limit=TIME_LIMIT)


def beams():
    """The indices of BEAM_DEGREES among the lidar's beams."""
    angles = vorlix.World(world=WORLD, robot=ROBOT).sensor_angles("scan")
    return numpy.array([int(numpy.argmin(numpy.abs(angles - numpy.radians(a)))) for a in BEAM_DEGREES])


def act(weights, observation, indices):
    features = numpy.append(observation[indices] / 100.0, 1.0)
    speed, turn = weights @ features
    return numpy.clip([speed + turn, speed - turn], -1.0, 1.0)


def start_turn(seed):
    """The wheel commands of an episode's first TURN_STEPS: a turn in place of up to 14 degrees either way."""
    turn = numpy.random.default_rng([seed, 7]).uniform(-0.4, 0.4)
    return numpy.array([turn, -turn])


def episodes(envs, policies, seeds, indices):
    """Runs one episode of each policy (weights) from its seed, side by side: their returns, and
    whether each reached the end."""
    count = len(policies)
    observations, _ = envs.reset(seed=[int(s) for s in seeds])
    turns = [start_turn(s) for s in seeds]
    returns, ended, ends = numpy.zeros(count), numpy.zeros(count, dtype=bool), numpy.zeros(count, dtype=bool)
    step = 0
    while not ended.all():
        actions = numpy.zeros((count, 2))
        for i in numpy.flatnonzero(~ended):
            actions[i] = turns[i] if step < TURN_STEPS else act(policies[i], observations[i], indices)
        observations, rewards, terms, truncs, _ = envs.step(actions)
        returns[~ended] += rewards[~ended]
        for i in numpy.flatnonzero(~ended & (terms | truncs)):
            ends[i] = reached(envs.envs[i].state)
        ended |= terms | truncs
        step += 1
    return returns, ends


def train(rounds, directions, best, step_size=0.3, noise=0.3, seed=0, log=print):
    """Random search over the weights from zero; returns them."""
    rng = numpy.random.default_rng(seed)
    indices = beams()
    weights = numpy.zeros((2, len(BEAM_DEGREES) + 1))
    with vorlix.VectorEnv(2 * directions, **ENV) as envs:
        for round_ in range(rounds):
            deltas = rng.standard_normal((directions, *weights.shape))
            policies = [weights + noise * d for d in deltas] + [weights - noise * d for d in deltas]
            # Both ways of a direction meet the same start, so that their difference is the weights'.
            seeds = rng.integers(0, 2 ** 31, directions)
            returns, _ = episodes(envs, policies, numpy.concatenate([seeds, seeds]), indices)
            plus, minus = returns[:directions], returns[directions:]
            top = numpy.argsort(-numpy.maximum(plus, minus))[:best]
            spread = numpy.concatenate([plus[top], minus[top]]).std() or 1.0
            weights = weights + step_size / (best * spread) * numpy.tensordot(plus[top] - minus[top], deltas[top], 1)
            log(f"round {round_ + 1:>3}: returns {returns.mean():7.1f} mean, {returns.max():7.1f} best")
    return weights


def evaluate(weights, seeds=HELD_OUT):
    """Drives each held-out start: the returns, and how many reached the end."""
    seeds = list(seeds)
    with vorlix.VectorEnv(len(seeds), **ENV) as envs:
        returns, ends = episodes(envs, [weights] * len(seeds), seeds, beams())
    return returns, int(ends.sum())


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=30, help="rounds of random search (default 30)")
    parser.add_argument("--directions", type=int, default=8, help="random directions a round (default 8)")
    parser.add_argument("--best", type=int, default=4, help="directions a round steps along (default 4)")
    parser.add_argument("--seed", type=int, default=0, help="the search's own seed")
    parser.add_argument("--short", action="store_true", help="a few rounds of few directions, for a test")
    args = parser.parse_args(argv)
    if args.short:
        args.rounds, args.directions, args.best = 6, 4, 2
    untrained = numpy.zeros((2, len(BEAM_DEGREES) + 1))
    before, reached_before = evaluate(untrained)
    print(f"untrained: returns {before.mean():.1f} mean; reached the end in {reached_before} of 10 held-out starts")
    weights = train(args.rounds, args.directions, args.best, seed=args.seed)
    after, count = evaluate(weights)
    print("weights (speed, turn) x (beams at " + ", ".join(map(str, BEAM_DEGREES)) + " degrees, constant):")
    print(numpy.array2string(weights, precision=3, suppress_small=True))
    print(f"trained: returns {after.mean():.1f} mean")
    print(f"reached the end in {count} of 10 held-out starts")
    return weights, before, after, count


if __name__ == "__main__":
    main()
    sys.exit(0)
