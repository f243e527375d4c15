"""Follows the wall on the robot's left at DISTANCE units, on two range finders, and stops where it ends.

Made for the corridor of the sample worlds with the robot of ``robots/sensing.json``, whose range
finders ``left`` (straight out to the left) and ``front_left`` (45 degrees ahead of it) both meet
the wall. Their two hits give the wall as a line in the robot's frame: its angle to the heading
and its distance from the chassis. The robot steers to hold that distance parallel to the wall;
a wall closing in ahead (the bend's far wall, which the ``front`` range finder and then
``front_left`` see first) turns it away, so it goes round the corner on the same rule. When
``left`` sees no wall within LOST, the wall has ended (the corridor's open end) and it stops.
It reads no ground truth from the state.

From ``build/bin``:

    vorlix-sim run --world worlds/corridor.json --robot robots/sensing.json \\
        --controller ../../examples/controllers/wall_follower.py --duration 8 --plot wall.png > wall.csv
"""
import math

DISTANCE = 30.0  # units from the chassis's middle to the wall: the corridor's middle
SPEED = 0.6      # of the maximum wheel speed, 15 units/s
LOST = 100.0     # units: a left reading beyond this (or none) means the wall has ended
SLOW_AHEAD = 50.0  # units from the nose: a wall this near ahead slows the robot and turns it

# Where the range finders sit and point, in the robot's plane as (ahead, right) from the chassis's
# origin: ahead is the robot frame's -X, right its +Z (the right wheel's side).
LEFT_AT, LEFT_TOWARD = (4.0, -10.0), (0.0, -1.0)
FRONT_LEFT_AT, FRONT_LEFT_TOWARD = (14.0, -8.0), (math.sqrt(0.5), -math.sqrt(0.5))

_stopped = False


def _hit(at, toward, reading):
    return at[0] + reading * toward[0], at[1] + reading * toward[1]


def wall(left, front_left):
    """The wall through the two hits as (angle, distance): angle in radians from the heading,
    positive when the wall comes closer ahead; distance from the chassis's origin to the line."""
    a = _hit(LEFT_AT, LEFT_TOWARD, left)
    b = _hit(FRONT_LEFT_AT, FRONT_LEFT_TOWARD, front_left)
    along = (b[0] - a[0], b[1] - a[1])
    length = math.hypot(*along)
    angle = math.atan2(along[1], along[0])
    distance = abs(along[0] * a[1] - along[1] * a[0]) / length
    return angle, distance


def _clamp(value, most=1.0):
    return max(-most, min(most, value))


def control(state):
    global _stopped
    readings = state.sensors
    left, front_left, front = readings["left"], readings["front_left"], readings["front"]
    if _stopped or not left < LOST:
        _stopped = True
        return 0.0, 0.0
    if front_left < LOST:
        # One nearer than the beam's least range (-inf) is touching.
        angle, distance = wall(left, max(front_left, 0.0))
        # Turn (positive: toward the right, away from the wall) to stand parallel, then toward the
        # set distance; the gains keep the approach damped at 15 units/s with the 0.05 s period.
        turn = _clamp(1.2 * angle + 0.03 * (DISTANCE - distance), 0.5)
    else:
        # The diagonal beam has passed the wall's end, which the side beam reaches 22 units later:
        # hold the heading rather than turn toward a wall that is no longer there.
        turn = 0.0
    speed = SPEED
    if front < SLOW_AHEAD:
        closing = (SLOW_AHEAD - max(front, 0.0)) / SLOW_AHEAD
        turn = max(turn, closing)
        speed = SPEED * (1 - 0.7 * closing)
    # The left wheel (index 0) running ahead of the right turns the robot to the right.
    return _clamp(speed + turn * SPEED), _clamp(speed - turn * SPEED)
