"""Drives the robot to each of TARGETS in turn and stops at the last one.

Reads the chassis's position and heading from the state. The robot rolls forward toward its
chassis's -X axis: at yaw 0 it faces -X. It turns toward the target while it drives, slowing
down as it comes close, and takes the next target once within REACHED units.

    vorlix-sim run --controller go_to_point.py --duration 20 > run.csv
"""
import math

# (x, z) points on the ground, clear of the pillar at (40, 0).
TARGETS = [(-60.0, 0.0), (-60.0, 60.0), (10.0, 60.0)]
REACHED = 1.0  # units: close enough to take the next target

_next = 0


def heading_error(state, x, z):
    """Radians to turn (positive: toward positive yaw) to face the point (x, z)."""
    dx, dz = x - state.chassis_x, z - state.chassis_z
    wanted = math.atan2(dz, -dx)  # the yaw at which the robot faces the point
    error = wanted - math.radians(state.chassis_yaw)
    return math.atan2(math.sin(error), math.cos(error))


def control(state):
    global _next
    while _next < len(TARGETS):
        x, z = TARGETS[_next]
        distance = math.hypot(x - state.chassis_x, z - state.chassis_z)
        if distance > REACHED:
            break
        _next += 1
    if _next == len(TARGETS):
        return 0.0, 0.0
    error = heading_error(state, x, z)
    # Forward speed falls off with the heading error (turn first when facing away) and near the
    # target; at full speed the robot covers about 2 units in one frame of 1/60 s.
    forward = max(0.0, math.cos(error)) ** 2 * min(1.0, distance / 40.0)
    turn = max(-1.0, min(1.0, 1.5 * error))
    # The robot turns toward positive yaw with its left wheel (index 0) ahead of the right.
    left = max(-1.0, min(1.0, forward + 0.5 * turn))
    right = max(-1.0, min(1.0, forward - 0.5 * turn))
    return left, right
