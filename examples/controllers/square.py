"""Drives a square of SIDE units: a side, a stop, a quarter turn in place, four sides in all.

Reads the chassis's heading and velocity and the wheels' centres from the state: the robot turns
in place about the middle of its axle, so that is the point that draws the square. It turns toward positive
yaw, with the left wheel (index 0) ahead, so from the start facing -X the second side runs
toward +Z. After the fourth side it stops where it started, three quarter turns from its start
heading (facing +Z).

    vorlix-sim run --controller square.py --duration 20 > run.csv
"""
import math

SIDE = 60.0     # units
STOPPED = 0.5   # units per second of simulated time: slow enough to turn in place

_side = 0         # sides finished
_phase = "drive"  # drive, stop (before a turn), turn
_start = None     # (x, z) where the side began
_heading = None   # the yaw the current side holds, radians


def _clamp(command):
    return max(-1.0, min(1.0, command))


def _off_heading(state):
    """Radians from the side's heading to the chassis's, in (-pi, pi]."""
    change = math.radians(state.chassis_yaw) - _heading
    return math.atan2(math.sin(change), math.cos(change))


def axle_middle(state):
    """(x, z) of the middle of the axle."""
    return (state.wheel0_x + state.wheel1_x) / 2, (state.wheel0_z + state.wheel1_z) / 2


def control(state):
    global _side, _phase, _start, _heading
    here = axle_middle(state)
    if _start is None:
        _start, _heading = here, math.radians(state.chassis_yaw)
    if _phase == "drive":
        left_to_drive = SIDE - math.hypot(here[0] - _start[0], here[1] - _start[1])
        if left_to_drive > 0.5:
            # Slow down for the corner; hold the side's heading.
            speed = min(1.0, left_to_drive / 40.0 + 0.03)
            correction = -1.5 * _off_heading(state)
            return _clamp(speed + correction), _clamp(speed - correction)
        _side += 1
        _phase = "stop"
    if _phase == "stop":
        if _side == 4 or math.hypot(*state.chassis_velocity) > STOPPED:
            return 0.0, 0.0
        _heading += math.pi / 2
        _phase = "turn"
    left_to_turn = -_off_heading(state)
    if left_to_turn > 0.01:
        rate = min(0.6, 0.05 + left_to_turn)
        return rate, -rate
    _phase = "drive"
    _start = here
    return 0.0, 0.0
