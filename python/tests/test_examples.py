"""The example controllers, each run to its end and checked by where the robot went."""
import numpy

import vorlix
from conftest import example


def distances(run, point):
    """The chassis's distance from the point (x, z) in each row."""
    return numpy.hypot(run.chassis_x - point[0], run.chassis_z - point[1])


def first_within(run, point, reach, start):
    """The first row from start on that comes within reach of point; fails when none does."""
    close = numpy.flatnonzero(distances(run, point)[start:] <= reach)
    assert close.size, f"never within {reach} of {point} after row {start}"
    return start + int(close[0])


def test_go_to_point_reaches_each_target_in_turn():
    path, module = example("go_to_point.py")
    run = vorlix.table(vorlix.run(controller=path, duration=20))
    row = 0
    for target in module.TARGETS:
        row = first_within(run, target, 2, row)
    assert distances(run, module.TARGETS[-1])[-1] <= 2


def test_square_comes_back_to_its_start_through_its_corners():
    path, module = example("square.py")
    run = vorlix.table(vorlix.run(controller=path, duration=20))
    # The middle of the axle draws the square: the robot turns in place about it.
    middle = numpy.rec.fromarrays([(run.wheel0_x + run.wheel1_x) / 2, (run.wheel0_z + run.wheel1_z) / 2],
                                  names="chassis_x,chassis_z")
    x, z, side = middle.chassis_x[0], middle.chassis_z[0], module.SIDE
    # Turning toward positive yaw from facing -X: the second side runs toward +Z.
    row = 1
    for corner in [(x - side, z), (x - side, z + side), (x, z + side), (x, z)]:
        row = first_within(middle, corner, 3, row)
    assert distances(middle, (x, z))[-1] <= 3
    assert abs(run.chassis_yaw[-1] - -90) <= 3  # three quarter turns


def test_odometry_ends_near_its_target_from_wheel_angles_alone():
    path, module = example("odometry.py")
    run = vorlix.table(vorlix.run(controller=path, duration=10))
    assert distances(run, module.TARGET)[-1] <= 3
