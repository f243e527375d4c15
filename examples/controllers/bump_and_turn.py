"""Drives ahead until it bumps into something, then backs up, turns and goes on.

Made for the walled arena of the sample worlds with the robot of ``robots/sensing.json``: its
``bumper`` covers the hull's nose and reads 1 while the chassis touches something there. On a
press the robot backs up BACK units (measured on the ``ticks`` encoders, for at most BACK_CALLS
calls), turns in place by the next angle of TURNS (measured on the ``imu`` heading) and drives
ahead again. A turn that the heading shows blocked (the hull wedged against a corner: the
wheels slip and the encoders count on, but the heading stays) goes as far the other way instead. It
reads no ground truth from the state.

From ``build/bin``:

    vorlix-sim run --world worlds/arena.json --robot robots/sensing.json \\
        --controller ../../examples/controllers/bump_and_turn.py --duration 12 --plot bumps.png > bumps.csv
"""
import math

SPEED = 0.8   # of the maximum wheel speed, ahead
BACK = 15.0   # units backed up after a bump
BACK_CALLS = 40  # calls (2 s) of backing up at most: backing into something stops it
TURNS = (120.0, -100.0, 140.0, -90.0)  # degrees, positive to the right, taken in turn
BLOCKED = 20  # calls (1 s) of turning by less than 5 degrees: the turn is blocked
TICKS_PER_UNIT = 1024 / (2 * math.pi * 5)  # the encoders' 1024 ticks a turn of a wheel of radius 5

_mode = "ahead"
_bumps = 0
_from = None     # ticks where backing up began
_calls = 0       # calls in the current mode
_target = 0.0    # heading the turn goes to, radians
_mark = 0.0      # heading BLOCKED calls into the turn's current try


def bumps():
    """How many bumps the robot has turned away from."""
    return _bumps


def _wrapped(angle):
    return math.atan2(math.sin(angle), math.cos(angle))


def control(state):
    global _mode, _bumps, _from, _calls, _target, _mark
    ticks = state.sensors["ticks"]
    heading = state.sensors["imu"].heading
    _calls += 1
    if _mode == "ahead":
        if not state.sensors["bumper"]:
            return SPEED, SPEED
        _mode, _from, _calls = "back", list(ticks), 0
    if _mode == "back":
        backed = ((_from[0] - ticks[0]) + (_from[1] - ticks[1])) / 2 / TICKS_PER_UNIT
        if backed < BACK and _calls < BACK_CALLS:
            return -0.5, -0.5
        _target = _wrapped(heading + math.radians(TURNS[_bumps % len(TURNS)]))
        _bumps += 1
        _mode, _calls, _mark = "turn", 0, heading
    left = _wrapped(_target - heading)  # radians still to turn, positive to the right
    if _calls >= BLOCKED:
        if abs(_wrapped(heading - _mark)) < math.radians(5):
            # As far the other way: away from whatever holds the hull on this side.
            _target = _wrapped(heading - left)
            left = _wrapped(_target - heading)
        _calls, _mark = 0, heading
    if abs(left) > 0.03:
        # Slow as the heading comes near, so that the turn stops on it.
        rate = math.copysign(min(0.5, 0.1 + abs(left) / 2), left)
        # The left wheel (index 0) running ahead of the right turns the robot to the right.
        return rate, -rate
    _mode, _calls = "ahead", 0
    return SPEED, SPEED
