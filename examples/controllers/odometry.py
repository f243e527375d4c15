"""Drives to TARGET by dead reckoning: the pose comes from the two wheels' hinge angles alone.

A differential drive's pose follows from how far each wheel rolled: the mean of the two is the
distance along the heading, their difference over the wheel track the change of heading. The
robot never reads its position or yaw from the state, so it ends where its wheels say it is:
close to the target, off by what the tyres slipped. Wheels that spin up faster than the tyres
grip slip and lie, so the commands change by at most RAMP a frame and stay below TOP_SPEED.

    vorlix-sim run --controller odometry.py --duration 10 > run.csv
"""
import math

TARGET = (-50.0, 30.0)  # (x, z) on the ground
WHEEL_RADIUS = 5.0      # units, as the stock robot's
WHEEL_TRACK = 25.0      # units between the wheels
# A wheel commanded forward turns its hinge toward positive angles.
FORWARD_SIGN = 1.0
REACHED = 1.0
TOP_SPEED = 0.5  # of the maximum wheel speed
RAMP = 0.03      # the most a command changes in one call

# The estimated pose: the robot starts at the origin facing -X (yaw 0).
_x, _z, _yaw = 0.0, 0.0, 0.0
_angles = None
_commands = (0.0, 0.0)


def _update(state):
    global _x, _z, _yaw, _angles
    angles = (state.wheel0_angle, state.wheel1_angle)
    if _angles is None:
        _angles = angles
        return
    left = FORWARD_SIGN * (angles[0] - _angles[0]) * WHEEL_RADIUS
    right = FORWARD_SIGN * (angles[1] - _angles[1]) * WHEEL_RADIUS
    _angles = angles
    forward = (left + right) / 2
    # The left wheel (index 0) running ahead turns the robot toward positive yaw.
    mid_yaw = _yaw + (left - right) / WHEEL_TRACK / 2
    # Forward is the chassis's -X axis: (-cos yaw, sin yaw) in (x, z).
    _x += -math.cos(mid_yaw) * forward
    _z += math.sin(mid_yaw) * forward
    _yaw += (left - right) / WHEEL_TRACK


def estimate():
    """The pose the wheels tell: (x, z, yaw in radians)."""
    return _x, _z, _yaw


def _toward(current, wanted):
    return current + max(-RAMP, min(RAMP, wanted - current))


def control(state):
    global _commands
    _update(state)
    dx, dz = TARGET[0] - _x, TARGET[1] - _z
    distance = math.hypot(dx, dz)
    if distance < REACHED:
        _commands = (0.0, 0.0)
        return _commands
    error = math.atan2(dz, -dx) - _yaw
    error = math.atan2(math.sin(error), math.cos(error))
    forward = TOP_SPEED * max(0.0, math.cos(error)) * min(1.0, distance / 30.0)
    turn = TOP_SPEED * max(-1.0, min(1.0, 2 * error))
    # The left wheel (index 0) running ahead turns the robot toward positive yaw.
    wanted = (forward + 0.5 * turn, forward - 0.5 * turn)
    _commands = tuple(_toward(c, w) for c, w in zip(_commands, wanted))
    return _commands
