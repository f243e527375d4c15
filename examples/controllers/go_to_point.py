"""Drives the robot to each of TARGETS in turn and stops at the last one.

Reads the chassis's position and heading from the state. The robot rolls forward toward its
chassis's -X axis: at yaw 0 it faces -X. It turns toward the target while it drives, slowing
down as it comes close, and takes the next target once within REACHED units.

    vorlix-sim run --controller go_to_point.py --duration 20 > run.csv

A sweep tunes it through configure(params): "targets" ([[x, z], ...]), "heading_gain" and
"slow_radius" (examples/sweeps/go_to_point_gains.json).
"""
import math

# (x, z) points on the ground, clear of the pillar at (40, 0).
TARGETS = [(-60.0, 0.0), (-60.0, 60.0), (10.0, 60.0)]
REACHED = 1.0  # units: close enough to take the next target
HEADING_GAIN = 1.5  # turn command per radian of heading error
SLOW_RADIUS = 40.0  # units: within this of its target the robot slows down in proportion

_next = 0


def configure(params):
    """Takes the gains and targets of a sweep's case; a name it does not know is refused, so that
    a misspelt gain cannot pass for a tried one."""
    global TARGETS, HEADING_GAIN, SLOW_RADIUS
    unknown = sorted(set(params) - {"targets", "heading_gain", "slow_radius"})
    if unknown:
        raise ValueError(f"go_to_point knows no params {', '.join(unknown)} (known: targets, heading_gain, "
                         "slow_radius)")
    TARGETS = [(float(x), float(z)) for x, z in params.get("targets", TARGETS)]
    HEADING_GAIN = float(params.get("heading_gain", HEADING_GAIN))
    SLOW_RADIUS = float(params.get("slow_radius", SLOW_RADIUS))
    if not TARGETS or HEADING_GAIN <= 0 or SLOW_RADIUS <= 0:
        raise ValueError("go_to_point needs a target, and a heading_gain and slow_radius above 0")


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
    forward = max(0.0, math.cos(error)) ** 2 * min(1.0, distance / SLOW_RADIUS)
    turn = max(-1.0, min(1.0, HEADING_GAIN * error))
    # The robot turns toward positive yaw with its left wheel (index 0) ahead of the right.
    left = max(-1.0, min(1.0, forward + 0.5 * turn))
    right = max(-1.0, min(1.0, forward - 0.5 * turn))
    return left, right
