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


def _shown(value, most=80):
    """A value as a message shows it: escaped as ascii() does, so that no character cuts or hides
    the message, and shortened."""
    text = value if isinstance(value, (str, bytes)) else str(value)
    return ascii(text[:most]) + ("..." if len(text) > most else "")


def _file(path, what):
    """The path as the extension takes it: its bytes, as the system has them (a name that is not
    UTF-8 included). A NUL would end the path early at the system, naming another file."""
    path = os.fsencode(os.fspath(path))
    if b"\0" in path:
        raise ValueError(f"{what} {_shown(os.fsdecode(path))}: a path holds no NUL character")
    return path


def _mesh(mesh):
    """The robot's hull mesh: the one given, else the one the build put beside the package."""
    if mesh is not None:
        return _file(mesh, "mesh")
    return _file(os.path.join(_HERE, "robot3.3ds"), "mesh")


def _path(path, what):
    return b"" if path is None else _file(path, what)


def _robot(robot, mesh):
    """The robot file's path ("" for the stock robot); a robot file names its own hull mesh."""
    if robot is None:
        return b""
    if mesh is not None:
        raise ValueError("a robot file names its own hull mesh: give robot or mesh, not both")
    return _file(robot, "robot")


def _seconds(value, what):
    if value is None:
        return None
    try:
        return float(value)
    except (TypeError, ValueError):
        raise ValueError(f"{what} {_shown(value)}: not a number of seconds") from None


def _seed(seed):
    """The sensors' seed: a whole number from 0 to 2^64 - 1, or None for the world file's."""
    if seed is None:
        return None
    if isinstance(seed, bool) or not isinstance(seed, int) or not 0 <= seed < 2 ** 64:
        raise ValueError(f"seed {_shown(seed)}: a whole number from 0 to 2^64 - 1")
    return seed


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

    A robot whose file gives it sensors puts the world on the fixed clock: it advances in whole
    steps of 0.01 s, carrying what an advance or frame leaves short of a step into the next, and
    each sensor samples at its own period. ``sensors(robot=None, names=None)`` is a dict from each
    sensor's name (or only each of ``names``, in their order) to its latest reading (a float for a range finder, +inf for no return and -inf for nearer
    than its MinRange; a numpy array of the beams' ranges for a lidar; 0 or 1 for a bumper; an object
    of ``gyro``, ``accel`` (numpy arrays of 3, the chassis's frame) and ``heading`` for an IMU;
    ``[left, right]`` ticks for encoders; an object of ``color``, a numpy (height, width, 3) uint8
    array, row 0 the top, and with Depth ``depth``, a (height, width) float32 array of distances
    along each pixel's ray, for a camera, drawn offscreen without a display),
    ``sensor_times(robot=None)`` the simulated time of each,
    and ``sensor_angles(name, robot=None)`` a lidar's beam angles in radians from its direction,
    positive by the right hand about the robot's +Y (+pi/2 from a forward direction points toward
    +Z, the right wheel's side). ``state()`` has them too, as ``sensors`` and ``sensor_times``.
    ``seed`` (a whole number) seeds the sensors' noise instead of the world file's ``Seed``: the
    same seed gives the same readings, byte for byte.

    ``restart(seed=None)`` puts the whole world back as it was made: every pose and velocity, the
    time, the wheel angles, the commands, the sensors' noise streams and sample clocks; it runs
    from there byte for byte as a new ``World`` of the same arguments does. ``restart(seed=K)`` is
    a new World with ``seed=K`` (and ``seed`` becomes K); it builds the world again from the files'
    bytes as this World first read them, whatever has become of the files since. ``reset()`` is not
    this: it moves the robots and bodies back and keeps the rest. ``snapshot()`` returns an opaque object and
    ``restore(snapshot)`` takes the world back to it, to run on byte for byte as it ran after the
    snapshot; a snapshot stays good across later restarts of its world and is refused (ValueError)
    by another World. A restore rebuilds the world and gives it again the calls made since its last
    restart, so its cost grows with the simulated time since then; Ctrl-C stops a long one, the
    world left where the replay got to.

    One World used from several threads at once takes their calls one at a time. Ctrl-C stops a
    long ``advance`` or ``frame`` with KeyboardInterrupt, the world left where it got to; an advance
    takes at most 2^53 steps (ValueError beyond: its steps could no longer be counted).
    """

    def __init__(self, robot=None, scene=None, mesh=None, world=None, seed=None):
        super().__init__(world=_path(world, "world"), scene=_path(scene, "scene"), mesh=_mesh(mesh),
                         robot=_robot(robot, mesh), seed=_seed(seed))

    def restart(self, seed=None):
        """The world as it was made: see the class's description."""
        super().restart(_seed(seed))

    def sensor_angles(self, name, robot=None):
        import numpy

        return numpy.array(super().sensor_angles(name, robot=robot), dtype="float64")


def run(script=None, frame=None, duration=None, robot=None, scene=None, mesh=None, controller=None,
        long_run=False, world=None, seed=None):
    """Runs a drive as ``vorlix-sim run`` does and returns its CSV text (header first).

    ``script`` is the drive: text holding at least one line end, or the path of a script or
    recording file (str or os.PathLike), or None for controllers' drive alone. ``frame`` and
    ``duration`` are seconds of real time as ``--frame`` and ``--duration`` take them (default: 1/60
    and the script's last time plus 1 s); a recording runs in its own frames, and either of them
    with a recording raises ValueError. ``world``, ``robot``, ``scene`` and ``mesh`` are as for
    ``World``; a recording runs in the world it names unless ``world`` or ``scene`` is given.

    ``controller`` is the path of a Python file whose ``control(state) -> (left, right)`` drives
    the first robot at its period of simulated time (its ``PERIOD``, else its robot file's
    ``ControllerPeriod``, else 0.05 s), instead of the one the world file gives it; the world file's
    controllers drive the other robots. Held driving keys of the script override the first
    robot's controller. Without a script, controllers drive for ``duration`` (default 10 s); a run
    without a script, without ``controller`` and in a world that gives its robots none raises
    ValueError, since nothing would drive.

    The columns follow the world: ``time``, the first robot's, each further robot's under its
    name, each moving body's (see ``table``).

    A controller's exceptions leave the call as they are, SystemExit among them: this is your own
    process, which the run changes nothing of (``vorlix-sim`` instead fails the run). Ctrl-C stops
    the run with KeyboardInterrupt.
    """
    robot_path = _robot(robot, mesh)
    text = path = None
    if isinstance(script, (bytes, bytearray)):
        text = bytes(script).decode()
    elif isinstance(script, str) and "\n" in script:
        text = script
    elif script is not None:
        path = _file(script, "script")
    return _vorlix.run(text, path, _seconds(frame, "frame"), _seconds(duration, "duration"), _path(world, "world"),
                       _path(scene, "scene"), _mesh(mesh), robot_path,
                       None if controller is None else _file(controller, "controller"),
                       bool(long_run), _seed(seed))


def table(csv):
    """A run's CSV text as a numpy record array: one record per row, a field per column.

    Any world's run reads: ``time``, the first robot's ``chassis_x`` ... ``wheel1_z``, each further
    robot's ``NAME_chassis_x`` ..., each moving body's ``LOG_x``, ``LOG_y``, ``LOG_z``
    (``t = vorlix.table(csv); t.crate1_x[-1]``). A text that is not such a CSV (a header of other
    names, a row of more or fewer columns than the header, a field that is not a number) raises
    ValueError naming its line.
    """
    import io

    import numpy

    if isinstance(csv, (bytes, bytearray)):
        csv = bytes(csv).decode()
    lines = csv.splitlines()
    header = lines[0] if lines else ""
    if header == SENSOR_LOG_HEADER:
        return _sensor_log(lines)
    names = header.split(",")
    if names[0] != "time" or not all(name.isidentifier() for name in names):
        raise ValueError(f"not a run's CSV: line 1, {_shown(header)}, is not a header of names starting with time")
    seen = set()
    for name in names:
        if name in seen:
            raise ValueError(f"not a run's CSV: line 1 names the column {_shown(name)} twice")
        seen.add(name)
    rows = lines[1:]
    # Every row against the header, before numpy reads them as numbers: rows all one column too
    # many or too few would read as a table of other columns.
    commas = len(names) - 1
    for number, line in enumerate(rows, start=2):
        if line.count(",") != commas:
            found = f"has {line.count(',') + 1} columns" if line.strip() else "is empty"
            raise ValueError(f"not a run's CSV: line {number} {found}, the header has {len(names)}")
    if not rows:
        return numpy.rec.fromarrays([numpy.empty(0)] * len(names), names=names)
    try:
        data = numpy.loadtxt(io.StringIO("\n".join(rows)), delimiter=",", ndmin=2, comments=None)
    except ValueError as error:
        for number, line in enumerate(rows, start=2):
            for name, field in zip(names, line.split(",")):
                try:
                    float(field.replace("_", "?"))  # numpy takes no digits grouped by "_"
                except ValueError:
                    raise ValueError(f"not a run's CSV: line {number}: {name} is {_shown(field)}, not a "
                                     "number") from None
        raise ValueError(f"not a run's CSV: {error}") from None
    return numpy.rec.fromarrays(data.T, names=names)


SENSOR_LOG_HEADER = "time,sensor,index,value"
"""The header of a sensor log (``vorlix-sim run --sensors FILE.csv``)."""


def _sensor_log(lines):
    """A sensor log's rows as a record array of time, sensor (text), index and value."""
    import numpy

    times, sensors, indices, values = [], [], [], []
    for number, line in enumerate(lines[1:], start=2):
        fields = line.split(",")
        if len(fields) != 4:
            raise ValueError(f"not a sensor log: line {number} has {len(fields)} columns, the header has 4")
        try:
            times.append(float(fields[0]))
            indices.append(int(fields[2]))
            values.append(float(fields[3]))
        except ValueError:
            raise ValueError(f"not a sensor log: line {number}, {_shown(line)}, is not time,sensor,index,value") from None
        sensors.append(fields[1])
    return numpy.rec.fromarrays(
        [numpy.array(times, dtype="float64"), numpy.array(sensors, dtype=str), numpy.array(indices, dtype="int64"),
         numpy.array(values, dtype="float64")], names=["time", "sensor", "index", "value"])


def advance_worlds(worlds, commands, seconds):
    """Steps several worlds side by side: world i's first robot gets commands[i] (left, right) and
    the world advances by seconds of simulated time, as ``w.command(left, right); w.advance(seconds)``
    would, all in one call that lets the GIL go while the worlds run on the core's threads. Each
    world at most once; everything is checked before any world steps."""
    return _vorlix.advance_worlds(list(worlds), [tuple(c) for c in commands], seconds)


from .env import Env, VectorEnv  # noqa: E402  (they build on World)

__all__ = ["Error", "World", "run", "table", "advance_worlds", "CSV_HEADER", "TIME_SCALE", "SENSOR_LOG_HEADER",
           "Env", "VectorEnv"]
