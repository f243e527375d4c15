"""A robot's camera from Python and vorlix-sim: the colour of what it faces, its depth against a
range finder on the same ray, the same pictures for the same seed, the log's mean, a bad camera."""
import json
import os

import numpy
import pytest

import vorlix
from conftest import BIN, STRAIGHT_ON, sim_run

# The camera on the hull's front face, looking ahead, with a range finder on its optical axis.
CAMERA = {"Name": "eye", "Type": "Camera", "Position": [-16, 7, 0], "Width": 64, "Height": 48, "FieldOfView": 60,
          "Near": 1, "Far": 1000, "Depth": True}
FRONT = {"Name": "front", "Type": "Range", "Position": [-16, 7, 0], "Period": 0.1, "MaxRange": 1000}


def write_world(folder, colour, camera=None, seed=0):
    """A wall of the colour given across the robot's way (its near face at x = -100, 84 ahead of
    the camera) filling the camera's view, and the robot with the camera and the range finder."""
    robot = {"Robot": {"Mass": 15, "WheelsRadius": 5, "WheelsWidth": 2, "WheelsMass": 0.2, "WheelsPosition": 3,
                       "WheelsDistance": 25, "CasterPosition": -10,
                       "Hull": {"File": os.path.join(os.path.abspath(BIN), "robot3.3ds")},
                       "Sensors": [camera or CAMERA, FRONT]}}
    (folder / "camera.json").write_text(json.dumps(robot))
    objects = [
        {"Name": "Ground", "Class": "TGLCube", "CubeWidth": 600, "CubeHeight": 10, "CubeDepth": 600,
         "Position": [0, -5, 0], "Body": {"Static": True}},
        {"Name": "Wall", "Class": "TGLCube", "CubeWidth": 4, "CubeHeight": 300, "CubeDepth": 400,
         "Position": [-102, 100, 0], "Material": {"Diffuse": colour + [1]}, "Body": {"Static": True}},
    ]
    path = folder / "world.json"
    path.write_text(json.dumps({"Scene": {"Objects": objects}, "Robots": [{"File": "camera.json"}], "Seed": seed}))
    return str(path)


@pytest.mark.parametrize("colour,channel", [([0.9, 0.1, 0.1], 0), ([0.1, 0.9, 0.1], 1), ([0.1, 0.1, 0.9], 2)])
def test_a_camera_facing_a_coloured_wall_sees_its_colour(tmp_path, colour, channel):
    w = vorlix.World(world=write_world(tmp_path, colour))
    eye = w.sensors()["eye"]
    assert eye.color.shape == (48, 64, 3) and eye.color.dtype == numpy.uint8
    assert eye.depth.shape == (48, 64) and eye.depth.dtype == numpy.float32
    # Every pixel above the horizon shows the wall, lit: its own channel well above the other two
    # (below it, the camera 7 above the ground sees the ground from 5 degrees down).
    pixels = eye.color[:24].reshape(-1, 3).astype(int)
    others = numpy.delete(pixels, channel, axis=1)
    assert (pixels[:, channel] > others.max(axis=1) + 40).all(), pixels[:: len(pixels) // 8]
    assert w.state().sensors["eye"].color.tobytes() == eye.color.tobytes()


def test_depth_at_the_centre_agrees_with_a_range_finder_on_the_same_ray(tmp_path):
    camera = dict(CAMERA, Width=65, Height=49)  # an odd size: the centre pixel's ray is the optical axis
    w = vorlix.World(world=write_world(tmp_path, [0.5, 0.5, 0.5], camera))
    for _ in range(3):
        w.command(0.5, 0.5)
        w.advance(0.3)
        readings = w.sensors()
        depth, front = readings["eye"].depth, readings["front"]
        assert 20 < front < 84
        # A 24-bit depth buffer from Near 1 to Far 1000 resolves about z^2 / 2^24 at z: 0.0004 at 84.
        resolution = front ** 2 / 2 ** 24 * 1000 / 999
        assert depth[24, 32] == pytest.approx(front, abs=max(4 * resolution, 1e-3))
        # Off the axis the distance along a pixel's ray grows as 1 / cos of its angle to the axis.
        assert depth[24, 0] > depth[24, 32] and depth[0, 32] > depth[24, 32]


def sim_log(world, tmp_path, *args, name="log.csv"):
    (tmp_path / "ahead.py").write_text(STRAIGHT_ON)
    log = str(tmp_path / name)
    result = sim_run("--world", world, "--sensors", log, "--controller", str(tmp_path / "ahead.py"), "--duration",
                     "0.1", *args)
    assert result.returncode == 0, result.stderr.decode()[-2000:]
    return vorlix.table(open(log).read())


def test_the_same_seed_gives_the_same_pictures_in_vorlix_sim_and_python(tmp_path):
    noisy = dict(CAMERA, Noise={"StdDev": 8, "BiasStdDev": 4})
    world = write_world(tmp_path, [0.7, 0.6, 0.2], noisy, seed=5)
    t = sim_log(world, tmp_path)
    eye = t[t.sensor == "eye"]
    assert list(eye.index) == [0] * len(eye) and list(eye.time) == pytest.approx([0.1 * i for i in range(6)])
    w = vorlix.World(world=world)
    w.command(1, 1)
    means = []
    for _ in range(len(eye)):
        color = w.sensors()["eye"].color
        means.append(int(color.astype(numpy.uint64).sum()) / color.size)
        w.advance(0.1)
    assert means == list(eye.value), "the log's row is the mean of the picture's bytes"
    again = vorlix.World(world=world).sensors()["eye"].color
    assert numpy.array_equal(again, vorlix.World(world=world).sensors()["eye"].color)
    assert not numpy.array_equal(again, vorlix.World(world=world, seed=6).sensors()["eye"].color)
    reseeded = sim_log(world, tmp_path, "--seed", "6", name="other.csv")
    assert list(reseeded[reseeded.sensor == "eye"].value) != list(eye.value)


def test_a_camera_without_depth_has_only_colour_and_a_bad_camera_is_an_error(tmp_path):
    flat = dict(CAMERA, Depth=False, Width=8, Height=4)
    eye = vorlix.World(world=write_world(tmp_path, [0.5, 0.5, 0.5], flat)).sensors()["eye"]
    assert eye.color.shape == (4, 8, 3) and not hasattr(eye, "depth")
    bad = write_world(tmp_path, [0.5, 0.5, 0.5], dict(CAMERA, FieldOfView=180))
    with pytest.raises(vorlix.Error, match=r"Sensors\[0\] \(eye\)\.FieldOfView: must be below 180 degrees"):
        vorlix.World(world=bad)
    result = sim_run("--world", bad, "--duration", "0.1", stdin=b"0 -\n")
    assert result.returncode == 1 and b"FieldOfView: must be below 180 degrees" in result.stderr
