"""The "left" robot of two-robots.json: drives down the corridor to its far (-X) end and stops.

It starts at x = 170 facing -X, and keeps to its right, the -Z half of the corridor (z = -16),
so that it passes the "right" robot coming the other way. Rather than head for the goal from
wherever it is, it steers for a point LOOK_AHEAD units down its own lane, which pulls it back
into the lane after a push. Once within STOP units of the goal it brakes (commands 0) and stays.

    vorlix-sim run --world worlds/two-robots.json --duration 4 > run.csv
"""
import math

GOAL = (-165.0, -16.0)  # (x, z): near the far end, in this robot's lane
DIRECTION = -1.0  # down the corridor: toward -X
LOOK_AHEAD = 40.0  # units along the lane to the point it steers for
STOP = 5.0  # units: close enough to the goal

_arrived = False


def control(state):
    global _arrived
    x, z = state.chassis_x, state.chassis_z
    distance = math.hypot(GOAL[0] - x, GOAL[1] - z)
    _arrived = _arrived or distance < STOP
    if _arrived:
        return 0.0, 0.0
    if abs(GOAL[0] - x) > LOOK_AHEAD:
        aim = (x + DIRECTION * LOOK_AHEAD, GOAL[1])
    else:
        aim = GOAL
    # The yaw at which the robot faces the aim: at yaw 0 it faces -X, at 90 it faces +Z.
    wanted = math.atan2(aim[1] - z, -(aim[0] - x))
    error = wanted - math.radians(state.chassis_yaw)
    error = math.atan2(math.sin(error), math.cos(error))
    # Slower when facing away from the aim and near the goal; at full speed the robot covers
    # about 2 units in one frame of 1/60 s.
    forward = max(0.0, math.cos(error)) ** 2 * min(1.0, distance / 40.0)
    turn = max(-1.0, min(1.0, 1.5 * error))
    # The robot turns toward positive yaw with its left wheel (index 0) ahead of the right.
    return max(-1.0, min(1.0, forward + 0.5 * turn)), max(-1.0, min(1.0, forward - 0.5 * turn))
