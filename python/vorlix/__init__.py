"""The Vorlix test bench's world, driven from Python.

The world is the one the window and ``vorlix-sim`` run (the same bodies, robot, physics clock and
driving), without a window::

    import vorlix
    w = vorlix.World()
    w.command(0.3, 0.8)      # left, right: fractions of the maximum wheel speed, held until changed
    w.advance(2.0)           # simulated seconds
    s = w.state()
    print(s.chassis_x, s.chassis_z, s.chassis_yaw)

    w = vorlix.World(world="arena.json")   # a world file: its bodies and robots
    w.command(1, 1, robot="second")
    print(w.state(robot="second").chassis_x, w.bodies())

``vorlix.run`` returns what ``vorlix-sim run`` prints for the same drive, byte for byte.
"""

import os

from . import _vorlix

Error = _vorlix.Error
Error.__module__ = __name__
"""Our errors (a file that cannot be read, a world that turns non-finite): a RuntimeError."""

CSV_HEADER = _vorlix.CSV_HEADER
"""The header of a run CSV of the built-in world; another world's is its ``World(...).csv_header``."""
TIME_SCALE = _vorlix.TIME_SCALE
"""Simulated seconds per second of real time (a frame of 1/60 s advances the world by 1/12 s)."""

_HERE = os.path.dirname(os.path.abspath(__file__))


def _mesh(mesh):
    """The robot's hull mesh: the one given, else the one the build put beside the package."""
    if mesh is not None:
        return os.fspath(mesh)
    return os.path.join(_HERE, "robot3.3ds")


def _path(path):
    return "" if path is None else os.fspath(path)


def _robot(robot, mesh):
    """The robot file's path ("" for the stock robot); a robot file names its own hull mesh."""
    if robot is None:
        return ""
    if mesh is not None:
        raise ValueError("a robot file names its own hull mesh: give robot or mesh, not both")
    return os.fspath(robot)


class World(_vorlix.World):
    """The bench: a world and the robots that start in it, stepped from Python.

    ``world`` is a world file (bodies, material pairs, any number of robots); without it, the
    built-in world (the stored scene with the pillar and the ball) or the scene description file
    ``scene``, with the stock robot at the origin. ``robot`` is a robot file that builds the first
    robot instead of the world's; ``mesh`` the hull mesh of every stock robot (a robot without a
    file; default: the one beside the package). A World runs no controller of the world file: its
    caller drives every robot, and a robot not commanded keeps its wheels braked.

    ``robots`` lists the robots' names, the first first; a ``robot=NAME`` argument picks one (the
    first when left out; a name the world has not raises ValueError).
    ``command(left, right, robot=None)`` sets a robot's wheel commands, each a fraction of the
    maximum wheel speed from -1 to 1, held until changed (0 brakes the wheel, as a key not held
    does). ``keys("QE")`` sets the first robot's as the window's driving keys would ("" or "-":
    none held). ``advance(seconds)`` advances the world by that much simulated time in steps of
    0.01 s, with the commands applied once at its start as a frame applies them; ``advance(0.01)``
    is one step, what a frame of 0.002 s does. ``frame(real_seconds)`` is one frame of the window's
    clock: five times that in simulated time (at most 1 s). ``reset()`` is "Reset world": every
    robot and every moving body back where it started.

    ``state(robot=None)`` is an object with a robot's fields of the CSV row under the first robot's
    names whichever robot it is (``time``, ``chassis_x`` ... ``wheel1_z``; ``time`` in seconds of
    real time as the CSV has it), every moving body's ``LOG_x``, ``LOG_y``, ``LOG_z``
    (``ball_x`` ... in the built-in world), ``sim_time`` (simulated seconds), ``chassis_velocity``
    and ``chassis_omega`` (3-tuples, world axes, per simulated second),
    ``wheel0_angle``/``wheel1_angle`` (hinge angles in radians since the robot was built, not
    wrapped; forward turns them toward positive angles), ``wheel0_speed``/``wheel1_speed`` (rad/s)
    and ``commands`` (left, right) of the robot's last step. ``bodies()`` is a dict from each moving
    body's ``Log`` to its pose: a dict of ``x``, ``y``, ``z`` and the unit quaternion ``qw``,
    ``qx``, ``qy``, ``qz``. ``csv_header`` is the header of this world's run CSV; ``commands`` the
    first robot's commands.
    """

    def __init__(self, robot=None, scene=None, mesh=None, world=None):
        super().__init__(world=_path(world), scene=_path(scene), mesh=_mesh(mesh), robot=_robot(robot, mesh))


def run(script=None, frame=None, duration=None, robot=None, scene=None, mesh=None, controller=None,
        long_run=False, world=None):
    """Runs a drive as ``vorlix-sim run`` does and returns its CSV text (header first).

    ``script`` is the drive: text holding at least one line end, or the path of a script or
    recording file (str or os.PathLike), or None for controllers' drive alone. ``frame`` and
    ``duration`` are seconds of real time as ``--frame`` and ``--duration`` take them (default: 1/60
    and the script's last time plus 1 s); a recording runs in its own frames, and either of them
    with a recording raises ValueError. ``world``, ``robot``, ``scene`` and ``mesh`` are as for
    ``World``; a recording runs in the world it names unless ``world`` or ``scene`` is given.

    ``controller`` is the path of a Python file whose ``control(state) -> (left, right)`` drives
    the first robot each frame, instead of the one the world file gives it; the world file's
    controllers drive the other robots. Held driving keys of the script override the first
    robot's controller. Without a script, controllers drive for ``duration`` (default 10 s); a run
    without a script, without ``controller`` and in a world that gives its robots none raises
    ValueError, since nothing would drive.

    The columns follow the world: ``time``, the first robot's, each further robot's under its
    name, each moving body's (see ``table``).
    """
    robot_path = _robot(robot, mesh)
    text = path = None
    if isinstance(script, (bytes, bytearray)):
        text = bytes(script).decode()
    elif isinstance(script, str) and "\n" in script:
        text = script
    elif script is not None:
        path = os.fspath(script)
    elif controller is None and not _vorlix.world_controllers(_path(world), _path(scene), _mesh(mesh), robot_path):
        raise ValueError("a drive needs a script, a controller or both, or a world file that gives its robots "
                         "controllers")
    return _vorlix.run(text, path, None if frame is None else float(frame),
                       None if duration is None else float(duration), _path(world), _path(scene), _mesh(mesh),
                       robot_path, None if controller is None else os.fspath(controller), bool(long_run))


def table(csv):
    """A run's CSV text as a numpy record array: one record per row, a field per column.

    Any world's run reads: ``time``, the first robot's ``chassis_x`` ... ``wheel1_z``, each further
    robot's ``NAME_chassis_x`` ..., each moving body's ``LOG_x``, ``LOG_y``, ``LOG_z``
    (``t = vorlix.table(csv); t.crate1_x[-1]``).
    """
    import io

    import numpy

    lines = csv.splitlines()
    names = lines[0].split(",") if lines else []
    if not names or names[0] != "time" or not all(name.isidentifier() for name in names):
        raise ValueError("not a run's CSV: the first line is not a header of names starting with time")
    data = numpy.loadtxt(io.StringIO("\n".join(lines[1:])), delimiter=",", ndmin=2)
    return numpy.rec.fromarrays(data.T.reshape(len(lines[0].split(",")), -1), names=lines[0])


__all__ = ["Error", "World", "run", "table", "CSV_HEADER", "TIME_SCALE"]
