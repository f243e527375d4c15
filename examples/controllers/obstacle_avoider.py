"""Roams on the lidar without touching anything: heads for the most open way, slows near things.

Made for the store room of crates of the sample worlds with the robot of ``robots/sensing.json``,
whose lidar ``scan`` (360 beams over a full turn, 10 times a second, low enough to see the crates
and benches) gives the room around the robot as points in its plane. For each heading within
a half turn either side the controller measures how far the robot could drive straight along it
before its footprint, widened by MARGIN, meets a point; it takes the heading that opens the
farthest, preferring small turns and the heading it took last so that it does not dither, steers
toward it and slows down as the way ahead closes. With too little room ahead it turns in place
toward the open heading when nothing is within its turning circle, and otherwise backs away from
what is nearest. It reads no ground truth from the state.

From ``build/bin``:

    vorlix-sim run --world worlds/crates.json --robot robots/sensing.json \\
        --controller ../../examples/controllers/obstacle_avoider.py --duration 12 --plot roam.png > roam.csv
"""
import math

import numpy

SPEED = 0.6          # of the maximum wheel speed, 15 units/s, on an open way
MARGIN = 3.0         # units kept clear either side of the footprint
STOP = 10.0          # units of clear way ahead of the nose below which the robot does not drive on
OPEN = 120.0         # units: a way this long counts as open, whichever heading has it
SLOW = 30.0          # units of clear way ahead below which the robot slows down
PREFER_LAST = 15.0   # units of clear way the heading taken last is worth over the others
HEADINGS = numpy.radians(numpy.arange(-90, 91, 10))

# The robot in its plane as (ahead, right) from the chassis's origin: ahead is the robot frame's
# -X, right its +Z. The footprint takes in the hull (x -16 to 8) and the wheels (25 apart, 2 wide).
NOSE, TAIL, HALF_WIDTH = 16.0, -8.0, 13.5
AXLE = -3.0            # the wheels' axle, about which the robot turns in place
TURNING_RADIUS = 21.5  # from the axle to the nose's corners
LIDAR_AT = 4.0         # the lidar's place ahead of the chassis's origin

_angles = None
_last = 0.0
_backing = 0  # calls left of backing away
_ticks = None  # the encoders at the last call that found the robot hemmed in


def points(scan, angles):
    """The lidar's returns as (ahead, right) points; a return nearer than its least range is put at
    the lidar itself, as the nearest thing there can be."""
    reach = numpy.where(numpy.isneginf(scan), 0.0, scan)
    seen = numpy.isfinite(reach)
    reach, angles = reach[seen], angles[seen]
    return LIDAR_AT + reach * numpy.cos(angles), reach * numpy.sin(angles)


def clear_way(ahead, right, heading):
    """How far the footprint can drive straight along heading (radians from the robot's own, turned
    about the axle) before it meets a point, from its nose."""
    c, s = math.cos(heading), math.sin(heading)
    along = (ahead - AXLE) * c + right * s
    across = -(ahead - AXLE) * s + right * c
    nose = NOSE - AXLE
    in_path = (numpy.abs(across) < HALF_WIDTH + MARGIN) & (along > 0)
    if not in_path.any():
        return OPEN
    return float(min(OPEN, along[in_path].min() - nose))


def control(state):
    global _angles, _last, _backing, _ticks
    if _angles is None:
        # The beams' angles: state.sensors holds only the readings, so take the robot file's
        # layout (360 beams 1 degree apart from -180 degrees).
        _angles = numpy.radians(numpy.arange(-180.0, 180.0, 360.0 / len(state.sensors["scan"])))
    ahead, right = points(numpy.asarray(state.sensors["scan"]), _angles)
    ways = numpy.array([clear_way(ahead, right, h) for h in HEADINGS])
    score = ways - 0.1 * numpy.degrees(numpy.abs(HEADINGS)) + PREFER_LAST * (numpy.abs(HEADINGS - _last) < 0.01)
    best = int(numpy.argmax(score))
    _last = float(HEADINGS[best])
    # Turning toward it the robot sweeps through the headings between: the shortest way of those
    # is the room it has, and a sharp turn is taken slowly, nearly in place.
    middle = len(HEADINGS) // 2
    sweep = float(ways[min(best, middle):max(best, middle) + 1].min())
    nearest = numpy.hypot(ahead - AXLE, right)
    if _backing == 0 and sweep >= STOP:
        speed = SPEED * min(1.0, (sweep - STOP) / SLOW + 0.2) * max(0.2, math.cos(_last))
        turn = max(-1.0, min(1.0, 1.2 * _last))
        # The left wheel (index 0) running ahead of the right turns the robot to the right.
        return (max(-1.0, min(1.0, speed + 0.5 * turn * SPEED)), max(-1.0, min(1.0, speed - 0.5 * turn * SPEED)))
    if _backing == 0 and (nearest.size == 0 or nearest.min() > TURNING_RADIUS + MARGIN / 2):
        # Room to turn in place: toward the open heading, slowly enough to stop where it opens.
        rate = 0.3 if _last >= 0 else -0.3
        return rate, -rate
    # Hemmed in: stop, back away from the nearest point a little, then look again.
    ticks = state.sensors["ticks"]
    rolling = _ticks is not None and ticks[0] + ticks[1] > _ticks[0] + _ticks[1]
    _ticks = list(ticks)
    if _backing == 0 and rolling:
        return 0.0, 0.0
    if _backing == 0:
        _backing = 10
    _backing -= 1
    behind = (ahead < TAIL + 2) & (numpy.abs(right) < HALF_WIDTH + 2)
    if behind.any() and (TAIL - ahead[behind]).min() < MARGIN:
        _backing = 0
        return 0.0, 0.0
    return -0.3, -0.3
