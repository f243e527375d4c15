"""Drives laps of a square of SIDE units by dead reckoning: encoders for distance, the gyro for heading.

Made for the robot of ``robots/sensing.json`` in the built-in world (the stored scene, where the
robot starts at the origin facing -X with the pillar behind it). The pose is never read from the
state: the distance each wheel rolled comes from its encoder's ticks (``ticks``), the heading
from integrating the IMU's rate about +Y (``imu``'s gyro y) over the time between its samples,
and the middle of the axle moves by the two wheels' mean distance along the mean heading of
each step. The robot drives each side on that estimate (holding the side's heading), stops,
turns a quarter turn to the right in place on it, and goes on, lap after lap; ``estimate()``
gives the estimated pose of the chassis's origin, which a test compares with the ground truth.
Commands ramp and stay below TOP_SPEED, so that the tyres do not slip and the encoders do not lie.
It is called every 0.01 s (PERIOD), at every IMU sample, and prints nothing.

From ``build/bin``:

    vorlix-sim run --robot robots/sensing.json --controller ../../examples/controllers/dead_reckoning.py \\
        --duration 12 --plot square.png > square.csv
"""
import math

PERIOD = 0.01       # s of simulated time: every sample of the IMU
SIDE = 60.0         # units
TOP_SPEED = 0.5     # of the maximum wheel speed
RAMP = 0.005        # the most a command changes in one call: at 0.02 the wheels slipped 3.7 units as each side began
TURN_SPEED = 0.25   # of the maximum wheel speed, turning in place
WHEEL_RADIUS = 5.0  # units, as the robot file's
TICKS_PER_TURN = 1024
AXLE_BEHIND = 3.0   # units from the chassis's origin back to the axle (the wheels sit at robot x = 3)
STOPPED = 3         # calls without a tick of either wheel: the robot stands

# The estimate: the middle of the axle in the ground plane and the heading (the CSV's yaw, in
# radians: positive to the right, from facing -X). The robot starts with its chassis at the origin.
_x, _z, _yaw = AXLE_BEHIND, 0.0, 0.0
_ticks = None
_time = None
_rate = 0.0

_phase = "drive"     # drive, stop (before a turn), turn
_leg_start = (_x, _z)
_leg_heading = 0.0
_commands = (0.0, 0.0)
_still = 0


def estimate():
    """The estimated pose of the chassis's origin: (x, z, yaw in radians)."""
    return _x - AXLE_BEHIND * math.cos(_yaw), _z + AXLE_BEHIND * math.sin(_yaw), _yaw


def _wrapped(angle):
    return math.atan2(math.sin(angle), math.cos(angle))


def _update(state):
    global _x, _z, _yaw, _ticks, _time, _rate
    ticks, time = state.sensors["ticks"], state.sensor_times["imu"]
    rate = float(state.sensors["imu"].gyro[1])
    if _ticks is None:
        _ticks, _time, _rate = list(ticks), time, rate
        return 0
    per_tick = 2 * math.pi * WHEEL_RADIUS / TICKS_PER_TURN
    left, right = (ticks[0] - _ticks[0]) * per_tick, (ticks[1] - _ticks[1]) * per_tick
    # The rate is sampled at the ends of the interval: the trapezoid follows a turn's start and end.
    turned = (rate + _rate) / 2 * (time - _time)
    middle = _yaw + turned / 2
    forward = (left + right) / 2
    # Forward is the chassis's -X: (-cos yaw, sin yaw) in (x, z).
    _x += -math.cos(middle) * forward
    _z += math.sin(middle) * forward
    _yaw += turned
    moved = abs(ticks[0] - _ticks[0]) + abs(ticks[1] - _ticks[1])
    _ticks, _time, _rate = list(ticks), time, rate
    return moved


def _toward(current, wanted):
    return current + max(-RAMP, min(RAMP, wanted - current))


def _drive(wanted):
    global _commands
    _commands = tuple(_toward(c, w) for c, w in zip(_commands, wanted))
    return _commands


def control(state):
    global _phase, _leg_start, _leg_heading, _still
    moved = _update(state)
    if _phase == "drive":
        left_to_drive = SIDE - math.hypot(_x - _leg_start[0], _z - _leg_start[1])
        if left_to_drive > 0.2:
            speed = TOP_SPEED * min(1.0, left_to_drive / 25.0 + 0.05)
            correction = -2.0 * _wrapped(_yaw - _leg_heading) * TOP_SPEED
            # The left wheel (index 0) running ahead of the right turns the robot to the right.
            return _drive((speed + correction, speed - correction))
        _phase, _still = "stop", 0
    if _phase == "stop":
        _commands_now = _drive((0.0, 0.0))
        _still = _still + 1 if moved == 0 and _commands_now == (0.0, 0.0) else 0
        if _still < STOPPED:
            return _commands_now
        _leg_heading = _wrapped(_leg_heading + math.pi / 2)
        _phase = "turn"
    left_to_turn = _wrapped(_leg_heading - _yaw)
    if left_to_turn > 0.005:
        rate = min(TURN_SPEED, 0.03 + left_to_turn / 2)
        return _drive((rate, -rate))
    _phase, _leg_start = "drive", (_x, _z)
    return _drive((0.0, 0.0))
