"""The sweep's metrics of a go-to-point run: when it first came within GOAL_RADIUS of its last target.

time_to_goal is in seconds of simulated time (a run's time column is real time, five times slower
on the physics clock), blank when the robot never got there; closest is how near it came, in units.
"""
import numpy

GOAL_RADIUS = 5.0  # units: about the robot's half-length
_TIME_SCALE = 5.0  # simulated seconds per second of a run's time column (world/PhysicsClock.h)


def metrics(table, params):
    goal_x, goal_z = params["targets"][-1]
    distance = numpy.hypot(table.chassis_x - goal_x, table.chassis_z - goal_z)
    there = numpy.flatnonzero(distance <= GOAL_RADIUS)
    return {
        "time_to_goal": round(float(table.time[there[0]]) * _TIME_SCALE, 3) if there.size else None,
        "closest": round(float(distance.min()), 2),
    }
