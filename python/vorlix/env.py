"""Episodes of a world in the form learning libraries drive: ``reset`` and ``step``, one robot.

``Env`` is one world and its first robot; ``VectorEnv`` steps several side by side in threads.
Neither needs Gymnasium; where it is importable, ``Env`` is a ``gymnasium.Env`` whose spaces are
``gymnasium.spaces.Box``, and it is registered as ``"Vorlix-v0"``.
"""
import json
import math
import os

import numpy

from . import World, _seed, advance_worlds

try:
    import gymnasium as _gymnasium
except ImportError:
    _gymnasium = None

GROUND_TRUTH = ("chassis_x", "chassis_y", "chassis_z", "chassis_yaw", "chassis_tilt", "velocity_x", "velocity_y",
                "velocity_z", "omega_x", "omega_y", "omega_z", "wheel0_speed", "wheel1_speed")
"""The ground truth that ``ground_truth=True`` appends to the observation, in this order: the
chassis's pose as the CSV has it, its velocity and angular velocity (world axes, per simulated
second) and the wheels' speeds in rad/s."""


class Box:
    """A box of float vectors, each element within ``low`` and ``high`` (either may be infinite).

    ``sample()`` draws uniformly where both bounds are finite, from a normal distribution where
    neither is, and from the bound plus or minus an exponential where only one is; ``contains(x)``
    is whether x has the shape, can be held in the dtype, and lies within the bounds.
    """

    def __init__(self, low, high, shape=None, dtype=numpy.float32, seed=None):
        self.dtype = numpy.dtype(dtype)
        if shape is None:
            shape = numpy.broadcast(numpy.asarray(low), numpy.asarray(high)).shape
        self.shape = tuple(int(n) for n in shape)
        self.low = numpy.full(self.shape, low, dtype=self.dtype)
        self.high = numpy.full(self.shape, high, dtype=self.dtype)
        if numpy.any(self.low > self.high):
            raise ValueError("a box's low bound is above its high bound")
        self.np_random = numpy.random.default_rng(seed)

    def seed(self, seed=None):
        self.np_random = numpy.random.default_rng(seed)
        return [seed]

    def sample(self):
        low, high = self.low.astype("float64"), self.high.astype("float64")
        bounded_low, bounded_high = numpy.isfinite(low), numpy.isfinite(high)
        value = numpy.empty(self.shape)
        both = bounded_low & bounded_high
        neither = ~bounded_low & ~bounded_high
        only_low = bounded_low & ~bounded_high
        only_high = ~bounded_low & bounded_high
        value[both] = self.np_random.uniform(low[both], high[both])
        value[neither] = self.np_random.normal(size=int(neither.sum()))
        value[only_low] = low[only_low] + self.np_random.exponential(size=int(only_low.sum()))
        value[only_high] = high[only_high] - self.np_random.exponential(size=int(only_high.sum()))
        # Rounding to the dtype may carry a value just past a bound.
        return numpy.clip(value.astype(self.dtype), self.low, self.high)

    def contains(self, x):
        try:
            x = numpy.asarray(x)
        except (TypeError, ValueError):
            return False
        if x.shape != self.shape or not numpy.can_cast(x.dtype, self.dtype, casting="same_kind"):
            return False
        return bool(numpy.all(x >= self.low) and numpy.all(x <= self.high))

    def __contains__(self, x):
        return self.contains(x)

    def __eq__(self, other):
        return (isinstance(other, Box) and self.shape == other.shape and self.dtype == other.dtype
                and numpy.array_equal(self.low, other.low) and numpy.array_equal(self.high, other.high))

    def __repr__(self):
        return f"Box({self.low.min()}, {self.high.max()}, {self.shape}, {self.dtype})"


def _box(low, high, dtype=numpy.float32):
    """Gymnasium's Box where Gymnasium is, so that its checker and wrappers take our spaces; ours elsewhere."""
    if _gymnasium is not None:
        return _gymnasium.spaces.Box(numpy.asarray(low, dtype=dtype), numpy.asarray(high, dtype=dtype), dtype=dtype)
    return Box(numpy.asarray(low, dtype=dtype), numpy.asarray(high, dtype=dtype), dtype=dtype)


def _robot_sensors(world, robot):
    """The first robot's sensor descriptions by name, from its robot file: what the readings alone
    cannot tell (a range finder's MinRange and MaxRange). The World has read the same files, so they
    are there and well-formed."""
    path = robot
    if path is None and world is not None:
        with open(world, "rb") as text:
            robots = json.load(text).get("Robots") or [{}]
        if "File" in robots[0]:
            path = os.path.join(os.path.dirname(os.fsdecode(world)), robots[0]["File"])
    if path is None:
        return {}
    with open(path, "rb") as text:
        sensors = json.load(text).get("Robot", {}).get("Sensors", [])
    return {sensor["Name"]: sensor for sensor in sensors}


class _Reading:
    """How one sensor's reading goes into the flat observation: its size, its bounds and its values."""

    def __init__(self, name, reading, description):
        self.name = name
        if hasattr(reading, "color"):
            raise ValueError(f"sensor {name!r} is a camera: its picture is not part of the flat observation "
                             "(render() returns it)")
        if hasattr(reading, "gyro"):
            self.kind, self.size = "imu", 7
        elif isinstance(reading, numpy.ndarray):
            self.kind, self.size = "lidar", reading.size
        elif isinstance(reading, list):
            self.kind, self.size = "encoders", len(reading)
        elif isinstance(reading, int):
            self.kind, self.size = "bumper", 1
        else:
            self.kind, self.size = "range", 1
        low, high = -numpy.inf, numpy.inf
        if self.kind in ("range", "lidar"):
            low, high = float(description.get("MinRange", 0.0)), float(description.get("MaxRange", 100.0))
        elif self.kind == "bumper":
            low, high = 0.0, 1.0
        self.low, self.high = numpy.full(self.size, low), numpy.full(self.size, high)

    def values(self, reading):
        """The reading as values, not yet within the bounds: the observation is clipped into its
        space as a whole, which takes a beam's +inf (no return) to MaxRange and -inf (too close) to
        MinRange."""
        if self.kind == "lidar":
            return reading
        if self.kind == "imu":
            return numpy.concatenate([reading.gyro, reading.accel, [reading.heading]])
        if self.kind == "encoders":
            return reading
        return (reading,)


def _ground_truth(state):
    return [state.chassis_x, state.chassis_y, state.chassis_z, state.chassis_yaw, state.chassis_tilt,
            *state.chassis_velocity, *state.chassis_omega, state.wheel0_speed, state.wheel1_speed]


def _positive_seconds(value, what):
    try:
        seconds = float(value)
    except (TypeError, ValueError):
        raise ValueError(f"{what} {value!r}: not a number of seconds") from None
    if not (seconds > 0 and math.isfinite(seconds)):
        raise ValueError(f"{what} of {seconds} s: a time above 0 and finite")
    return seconds


class Env(_gymnasium.Env if _gymnasium is not None else object):
    """One world's first robot as an environment of episodes.

    ``world`` and ``robot`` are as for ``World`` (a world file and a robot file instead of the
    world's first; the built-in world without them). Every step holds the action for
    ``control_period`` simulated seconds. The action is the two wheel commands (left, right), each a
    fraction of the robot's MaxWheelSpeed from -1 to 1, as ``World.command`` takes them; a value
    beyond the action space is clipped into it, a NaN is a ValueError.

    The observation is a flat float32 vector: the readings of the sensors named in ``observation``
    (every sensor of the robot but its cameras when None), in that order, then ``GROUND_TRUTH`` when
    ``ground_truth``. A range finder is one value and a lidar its beams, each within MinRange and
    MaxRange: no return (+inf) reads MaxRange and too close (-inf) MinRange. A bumper is 0 or 1, an
    IMU seven values (gyro, accel, heading), encoders their two tick counts (float32 holds them
    exactly up to 2^24). A camera cannot be observed; ``render()`` returns its picture.

    ``reward(state, action) -> float`` and ``terminated(state) -> bool`` are called after each step
    with ``World.state()`` and the clipped action (no reward callback: 0; none for terminated: never).
    An episode is truncated at the first step that reaches ``time_limit`` simulated seconds (None:
    never). ``reset(seed=K)`` seeds ``np_random`` with K and starts the world as ``World(seed=K)``
    does (the sensors' noise); ``reset()`` starts it with a seed drawn from ``np_random``, which
    ``Env(seed=K)`` seeds for the first reset. So the same seed gives the same episode.
    ``info`` holds ``sim_time``, the episode's steps times ``control_period``. ``world`` is the World
    being driven and ``state`` its state after the last reset or step, for what the observation
    leaves out.
    """

    metadata = {"render_modes": ["rgb_array"], "render_fps": 20}
    spec = None

    def __init__(self, world=None, robot=None, control_period=0.05, observation=None, ground_truth=False,
                 reward=None, terminated=None, time_limit=20.0, seed=None, render_mode=None):
        self.control_period = _positive_seconds(control_period, "control_period")
        self.time_limit = None if time_limit is None else _positive_seconds(time_limit, "time_limit")
        # The steps whose end reaches the limit, counted in steps so that no sum of periods falls short.
        self._limit_steps = None if time_limit is None else math.ceil(self.time_limit / self.control_period - 1e-9)
        if render_mode is not None and render_mode not in self.metadata["render_modes"]:
            raise ValueError(f"render_mode {render_mode!r}: one of {self.metadata['render_modes']} or None")
        self.render_mode = render_mode
        self._first_seed = _seed(seed)
        self._world_args = {"world": world, "robot": robot}
        self._reward, self._terminated = reward, terminated
        self.ground_truth = bool(ground_truth)
        self.world = World(**self._world_args, seed=self._first_seed)
        readings = self.world.sensors()
        if observation is None:
            observation = [name for name, value in readings.items() if not hasattr(value, "color")]
        elif isinstance(observation, str):
            observation = [observation]
        descriptions = _robot_sensors(world, robot) if readings else {}
        self._readings = []
        for name in observation:
            if name not in readings:
                names = ", ".join(map(repr, readings)) or "none"
                raise ValueError(f"no sensor is named {name!r} (the robot has {names})")
            self._readings.append(_Reading(name, readings[name], descriptions.get(name, {})))
        self.observation_names = list(observation)
        self._camera = next((name for name, value in readings.items() if hasattr(value, "color")), None)
        low = [r.low for r in self._readings] + ([numpy.full(len(GROUND_TRUTH), -numpy.inf)] if ground_truth else [])
        high = [r.high for r in self._readings] + ([numpy.full(len(GROUND_TRUTH), numpy.inf)] if ground_truth else [])
        self._low = (numpy.concatenate(low) if low else numpy.zeros(0)).astype(numpy.float32)
        self._high = (numpy.concatenate(high) if high else numpy.zeros(0)).astype(numpy.float32)
        self.observation_space = _box(self._low, self._high)
        self.action_space = _box(-numpy.ones(2), numpy.ones(2))
        self._np_random = None
        self.np_random_seed = None
        self._steps = None
        self._state = None

    @property
    def np_random(self):
        if self._np_random is None:
            self._np_random = numpy.random.default_rng(self._first_seed)
            self.np_random_seed = self._first_seed
        return self._np_random

    @np_random.setter
    def np_random(self, value):
        self._np_random = value

    @property
    def unwrapped(self):
        return self

    def reset(self, seed=None, options=None):
        if options:
            raise ValueError(f"options {options!r}: the environment takes none")
        if seed is not None:
            world_seed = _seed(seed)
            self._np_random = numpy.random.default_rng(world_seed)
            self.np_random_seed = world_seed
        elif self._np_random is None and self._first_seed is not None:
            world_seed = self._first_seed
            self._np_random = numpy.random.default_rng(world_seed)
            self.np_random_seed = world_seed
        else:
            world_seed = int(self.np_random.integers(0, 2 ** 63))
        if self.world is not None and hasattr(self.world, "restart"):
            self.world.restart(seed=world_seed)
        else:
            self.world = World(**self._world_args, seed=world_seed)
        self._steps = 0
        state = self._state = self.world.state()
        return self._observation(state.sensors, state), {"sim_time": 0.0}

    def step(self, action):
        left, right = self._wheel_commands(action)
        self.world.command(left, right)
        self.world.advance(self.control_period)
        return self._stepped(left, right)

    def _wheel_commands(self, action):
        """The action as two plain floats within the action space."""
        if self._steps is None or self.world is None:
            raise RuntimeError("step() before reset(): an episode starts with reset()")
        action = numpy.asarray(action, dtype="float64")
        if action.shape != (2,):
            raise ValueError(f"an action is the two wheel commands (left, right), not of shape {action.shape}")
        # Plain floats from here: numpy's calls on two numbers cost more than the step's Python
        # otherwise does, and a VectorEnv's threads run that Python one at a time.
        left, right = float(action[0]), float(action[1])
        if math.isnan(left) or math.isnan(right):
            raise ValueError(f"action {action.tolist()}: a wheel command is not NaN")
        return min(max(left, -1.0), 1.0), min(max(right, -1.0), 1.0)

    def _stepped(self, left, right):
        """What step returns once the world has advanced a control period under (left, right)."""
        self._steps += 1
        truncated = self._limit_steps is not None and self._steps >= self._limit_steps
        if self._reward is None and self._terminated is None and not self.ground_truth:
            # The sensors alone cost less than the whole state; env.state makes it when asked.
            self._state = None
            observation = self._observation(self.world.sensors(names=self.observation_names), None)
            return observation, 0.0, False, truncated, {"sim_time": self._steps * self.control_period}
        state = self._state = self.world.state()
        clipped = numpy.array([left, right])
        reward = 0.0 if self._reward is None else float(self._reward(state, clipped))
        terminated = False if self._terminated is None else bool(self._terminated(state))
        info = {"sim_time": self._steps * self.control_period}
        return self._observation(state.sensors, state), reward, terminated, truncated, info

    def render(self):
        """The first camera's picture, a (height, width, 3) uint8 array, with render_mode "rgb_array"
        and a robot that has a camera; else None."""
        if self.render_mode != "rgb_array" or self._camera is None or self.world is None:
            return None
        return self.world.sensors()[self._camera].color

    def close(self):
        self.world = None
        self._steps = None
        self._state = None

    def _observation(self, readings, state):
        parts = [r.values(readings[r.name]) for r in self._readings]
        if self.ground_truth:
            parts.append(_ground_truth(state))
        if not parts:
            return numpy.zeros(0, dtype=numpy.float32)
        observation = numpy.concatenate(parts, dtype=numpy.float32)
        # minimum and maximum rather than clip: a third of its cost on a vector this short.
        numpy.minimum(observation, self._high, out=observation)
        return numpy.maximum(observation, self._low, out=observation)

    @property
    def state(self):
        """The world's state after the last reset or step (None before the first reset)."""
        if self._state is None and self._steps is not None and self.world is not None:
            self._state = self.world.state()
        return self._state

    def __repr__(self):
        return f"<vorlix.Env {self._world_args['world'] or 'built-in world'}>"


def _next_step_mode():
    """Gymnasium's own value for the next-step reset where it has one, for libraries that read it."""
    mode = getattr(getattr(_gymnasium, "vector", None), "AutoresetMode", None)
    return "next_step" if mode is None else mode.NEXT_STEP


class VectorEnv:
    """``num_envs`` environments ``Env(**env_kwargs)`` stepped together, side by side on threads of the core.

    Gymnasium's batched API: ``reset(seed=None, options=None) -> (observations[N, ...], infos)``,
    ``step(actions[N, 2]) -> (observations, rewards, terminations, truncations, infos)`` as arrays,
    ``infos`` a dict of arrays with a ``_NAME`` mask each. ``reset(seed=K)`` seeds the i-th with K + i
    (or a list of seeds, one each). Environments are reset in the next-step mode, Gymnasium's default:
    the step after one that ended an episode resets that environment instead of stepping it (its
    action is not used) and reports its first observation, reward 0, neither terminated nor truncated.
    A step's worlds advance in one call that lets the GIL go while they run on the core's threads;
    the Python of each step (observations, rewards) runs after it on the caller's thread.
    """

    metadata = {"autoreset_mode": _next_step_mode()}

    def __init__(self, num_envs, **env_kwargs):
        if isinstance(num_envs, bool) or not isinstance(num_envs, int) or num_envs < 1:
            raise ValueError(f"num_envs {num_envs!r}: a whole number from 1")
        self.num_envs = num_envs
        self.envs = [Env(**env_kwargs) for _ in range(num_envs)]
        self.single_observation_space = self.envs[0].observation_space
        self.single_action_space = self.envs[0].action_space
        low, high = self.single_observation_space.low, self.single_observation_space.high
        self.observation_space = _box(numpy.broadcast_to(low, (num_envs, *low.shape)),
                                      numpy.broadcast_to(high, (num_envs, *high.shape)))
        self.action_space = _box(-numpy.ones((num_envs, 2)), numpy.ones((num_envs, 2)))
        self._ended = numpy.zeros(num_envs, dtype=bool)

    @property
    def unwrapped(self):
        return self

    def reset(self, seed=None, options=None):
        if seed is None or isinstance(seed, int):
            seeds = [None if seed is None else seed + i for i in range(self.num_envs)]
        else:
            seeds = list(seed)
            if len(seeds) != self.num_envs:
                raise ValueError(f"{len(seeds)} seeds for {self.num_envs} environments")
        results = [env.reset(seed=seeds[i], options=options) for i, env in enumerate(self.envs)]
        self._ended[:] = False
        return numpy.stack([obs for obs, _ in results]), self._infos([info for _, info in results])

    def step(self, actions):
        actions = numpy.asarray(actions, dtype="float64")
        if actions.shape != (self.num_envs, 2):
            raise ValueError(f"actions of shape {actions.shape}: one (left, right) per environment, "
                             f"({self.num_envs}, 2)")

        results = [None] * self.num_envs
        stepping, commands = [], []
        for i, env in enumerate(self.envs):
            if self._ended[i]:
                obs, info = env.reset()
                results[i] = obs, 0.0, False, False, info
            else:
                stepping.append(i)
                commands.append(env._wheel_commands(actions[i]))
        # One call steps them all side by side on the core's threads, the GIL let go once: handing
        # each step to a Python thread of its own costs more than a step at a few environments.
        advance_worlds([self.envs[i].world for i in stepping], commands, self.envs[0].control_period)
        for i, (left, right) in zip(stepping, commands):
            results[i] = self.envs[i]._stepped(left, right)
        observations = numpy.stack([r[0] for r in results])
        rewards = numpy.array([r[1] for r in results], dtype="float64")
        terminations = numpy.array([r[2] for r in results], dtype=bool)
        truncations = numpy.array([r[3] for r in results], dtype=bool)
        self._ended = terminations | truncations
        return observations, rewards, terminations, truncations, self._infos([r[4] for r in results])

    def _infos(self, infos):
        merged = {}
        for key in {key for info in infos for key in info}:
            merged[key] = numpy.array([info.get(key, 0) for info in infos])
            merged["_" + key] = numpy.array([key in info for info in infos])
        return merged

    def render(self):
        return tuple(env.render() for env in self.envs)

    def close(self):
        for env in self.envs:
            env.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


if _gymnasium is not None:
    _gymnasium.register(id="Vorlix-v0", entry_point="vorlix.env:Env")
