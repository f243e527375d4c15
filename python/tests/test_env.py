"""vorlix.Env and vorlix.VectorEnv: spaces, episodes, seeds, time limits, callbacks, batches and resets."""
import os

import numpy
import pytest

import vorlix
from vorlix.env import GROUND_TRUTH, Box

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data")
CORRIDOR = {"world": os.path.join(DATA, "worlds", "corridor.json"),
            "robot": os.path.join(DATA, "robots", "sensing.json")}
# A drive that turns both ways, so that trajectories part early when anything differs.
ACTIONS = [(1.0, 0.4)] * 8 + [(0.2, 1.0)] * 8 + [(-0.5, 0.5)] * 4


def episode(env, seed, actions=ACTIONS):
    observations = [env.reset(seed=seed)[0]]
    for action in actions:
        observations.append(env.step(action)[0])
    return numpy.stack(observations)


@pytest.mark.parametrize("observation, ground_truth, size, low, high", [
    (["front"], False, 1, [0], [200]),
    (["scan", "bumper"], False, 361, [1] * 360 + [0], [200] * 360 + [1]),
    (["imu", "ticks"], True, 7 + 2 + len(GROUND_TRUTH), [-numpy.inf] * 22, [numpy.inf] * 22),
])
def test_the_observation_is_the_named_sensors_then_the_ground_truth(observation, ground_truth, size, low, high):
    env = vorlix.Env(**CORRIDOR, observation=observation, ground_truth=ground_truth)
    space = env.observation_space
    assert space.shape == (size,) and space.dtype == numpy.float32
    assert numpy.array_equal(space.low, numpy.float32(low)) and numpy.array_equal(space.high, numpy.float32(high))
    assert env.action_space.shape == (2,) and list(env.action_space.low) == [-1, -1]
    obs, info = env.reset(seed=1)
    assert obs.dtype == numpy.float32 and space.contains(obs) and info["sim_time"] == 0
    for _ in range(3):
        obs, reward, terminated, truncated, info = env.step(env.action_space.sample())
        assert obs.shape == (size,) and space.contains(obs)
        assert (reward, terminated, truncated) == (0.0, False, False)
    if ground_truth:
        state = env.world.state()
        assert obs[-len(GROUND_TRUTH):][[0, 2, 3]] == pytest.approx(
            [state.chassis_x, state.chassis_z, state.chassis_yaw], rel=1e-6)


def test_no_return_reads_max_range_and_every_sensor_but_a_camera_is_observed_by_default():
    env = vorlix.Env(**CORRIDOR)
    assert env.observation_names == ["front", "front_left", "left", "front_right", "right", "scan", "bumper",
                                     "imu", "ticks"]
    obs, _ = env.reset(seed=2)
    assert env.world.sensors()["front"] == numpy.inf  # the corridor runs on beyond its 200
    assert obs[0] == 200
    assert numpy.isfinite(obs).all()


def test_the_same_seed_gives_the_same_episode_and_another_seed_other_noise():
    env = vorlix.Env(**CORRIDOR, observation=["scan", "left"], ground_truth=True)
    first = episode(env, 5)
    assert numpy.array_equal(episode(vorlix.Env(**CORRIDOR, observation=["scan", "left"], ground_truth=True), 5),
                             first)
    assert numpy.array_equal(episode(env, 5), first)
    other = episode(env, 6)
    assert not numpy.array_equal(other[:, :361], first[:, :361])
    # The pose does not depend on the noise: the drive is the same.
    assert other[:, -len(GROUND_TRUTH):] == pytest.approx(first[:, -len(GROUND_TRUTH):], abs=1e-3)


def test_resets_without_a_seed_draw_new_noise_from_np_random_that_the_first_seed_fixes():
    def episodes(env):
        return [episode(env, None, ACTIONS[:3]) for _ in range(3)]

    one, two = episodes(vorlix.Env(**CORRIDOR, observation=["scan"], seed=9)), episodes(
        vorlix.Env(**CORRIDOR, observation=["scan"], seed=9))
    assert all(numpy.array_equal(a, b) for a, b in zip(one, two))
    assert not numpy.array_equal(one[1], one[2])
    # Env(seed=K)'s first episode is reset(seed=K)'s.
    assert numpy.array_equal(one[0], episode(vorlix.Env(**CORRIDOR, observation=["scan"]), 9, ACTIONS[:3]))
    env = vorlix.Env(**CORRIDOR, observation=["scan"])
    env.reset(seed=4)
    drawn = env.np_random.random()
    env.reset(seed=4)
    assert env.np_random.random() == drawn


@pytest.mark.parametrize("period, limit, steps", [(0.05, 0.5, 10), (0.2, 0.3, 2), (0.01, 0.01, 1), (0.05, 1.0, 20)])
def test_an_episode_is_truncated_at_the_first_step_that_reaches_the_time_limit(period, limit, steps):
    env = vorlix.Env(control_period=period, time_limit=limit)
    env.reset(seed=0)
    truncations = [env.step((1, 1))[3] for _ in range(steps)]
    assert truncations == [False] * (steps - 1) + [True]
    assert env.state.sim_time == pytest.approx(steps * period)


def test_reward_and_terminated_are_called_with_the_state_and_the_clipped_action():
    calls = []

    def reward(state, action):
        calls.append((state.sim_time, list(action)))
        return -state.chassis_x

    env = vorlix.Env(reward=reward, terminated=lambda state: state.chassis_x < -2, time_limit=None)
    env.reset(seed=0)
    ended = []
    for _ in range(40):
        _, value, terminated, truncated, _ = env.step((3, 0.5))
        assert value == -env.world.state().chassis_x and not truncated
        ended.append(terminated)
        if terminated:
            break
    assert calls[0] == (pytest.approx(0.05), [1.0, 0.5])
    assert ended[-1] and not any(ended[:-1]) and len(ended) > 2


@pytest.mark.parametrize("make, call, error", [
    (lambda: vorlix.Env(**CORRIDOR, observation=["sonar"]), None, "no sensor is named 'sonar'"),
    (lambda: vorlix.Env(control_period=0), None, "control_period of 0.0 s"),
    (lambda: vorlix.Env(time_limit=float("inf")), None, "time_limit of inf s"),
    (lambda: vorlix.Env(seed=-1), None, "seed '-1'"),
    (vorlix.Env, lambda env: env.step((0, 0)), "step() before reset()"),
    (vorlix.Env, lambda env: (env.reset(), env.step((0, 0, 0))), "not of shape (3,)"),
    (vorlix.Env, lambda env: (env.reset(), env.step((numpy.nan, 0))), "not NaN"),
    (vorlix.Env, lambda env: env.reset(options={"start": 1}), "takes none"),
])
def test_errors(make, call, error):
    with pytest.raises((ValueError, RuntimeError)) as raised:
        call(make())
    assert error in str(raised.value)


def test_a_box_samples_within_its_bounds_and_contains_only_its_shape_and_bounds():
    box = Box(numpy.array([-1.0, 0.0, -numpy.inf, -numpy.inf]), numpy.array([1.0, numpy.inf, 2.0, numpy.inf]),
              seed=3)
    samples = numpy.stack([box.sample() for _ in range(200)])
    assert samples.dtype == numpy.float32 and all(box.contains(s) for s in samples)
    assert samples[:, 0].min() < -0.5 and samples[:, 3].min() < 0 < samples[:, 3].max()
    assert not box.contains(numpy.zeros(3)) and not box.contains([2.0, 0, 0, 0]) and not box.contains([0, -1, 0, 0])
    assert numpy.array_equal(Box(-1, 1, (4,), seed=3).sample(), Box(-1, 1, (4,), seed=3).sample())


def test_a_vector_env_steps_as_its_environments_do_one_by_one():
    kwargs = dict(**CORRIDOR, observation=["scan"], ground_truth=True, time_limit=None)
    with vorlix.VectorEnv(4, **kwargs) as envs:
        assert envs.observation_space.shape == (4, 360 + len(GROUND_TRUTH))
        assert envs.single_action_space.shape == (2,)
        actions = numpy.array([[1, 0.5], [0.5, 1], [-1, 1], [1, 1]])
        batch = [envs.reset(seed=20)[0]] + [envs.step(actions)[0] for _ in range(6)]
    for i in range(4):
        alone = episode(vorlix.Env(**kwargs), 20 + i, [actions[i]] * 6)
        assert numpy.array_equal(numpy.stack([b[i] for b in batch]), alone)


def test_a_vector_env_resets_each_finished_environment_on_the_next_step():
    # An environment whose left wheel is driven backwards ends its episode at once.
    with vorlix.VectorEnv(3, terminated=lambda state: state.commands[0] < 0, time_limit=0.2) as envs:
        envs.reset(seed=0)
        _, rewards, terminated, truncated, infos = envs.step([[-1, 1], [1, 1], [1, 1]])
        assert terminated.tolist() == [True, False, False] and not truncated.any()
        _, rewards, terminated, truncated, infos = envs.step([[1, 1], [-1, 1], [1, 1]])
        # The first is reset, its action unused; the second ends now.
        assert infos["sim_time"].tolist() == pytest.approx([0, 0.1, 0.1]) and infos["_sim_time"].all()
        assert terminated.tolist() == [False, True, False] and rewards.tolist() == [0, 0, 0]
        for _ in range(2):
            _, _, terminated, truncated, infos = envs.step([[1, 1]] * 3)
        assert infos["sim_time"].tolist() == pytest.approx([0.1, 0.05, 0.2])
        assert truncated.tolist() == [False, False, True] and not terminated.any()
        envs.step([[1, 1]] * 3)
        assert envs.envs[2].world.state().sim_time == 0


def test_gymnasium_checks_the_environment_where_it_is_installed():
    gymnasium = pytest.importorskip("gymnasium")
    from gymnasium.utils.env_checker import check_env

    check_env(vorlix.Env(**CORRIDOR, observation=["scan", "bumper"]), skip_render_check=True)
    env = gymnasium.make("Vorlix-v0", **CORRIDOR, observation=["front"])
    assert env.reset(seed=1)[0].shape == (1,)


def test_a_camera_is_rendered_not_observed():
    camera = {"world": os.path.join(DATA, "worlds", "maze.json"), "robot": os.path.join(DATA, "robots", "camera.json")}
    env = vorlix.Env(**camera, render_mode="rgb_array")
    assert env.observation_names == ["front"]
    env.reset(seed=0)
    picture = env.render()
    assert picture.shape == (120, 160, 3) and picture.dtype == numpy.uint8 and picture.any()
    assert vorlix.Env(**camera).render() is None
    with pytest.raises(ValueError, match="'eye' is a camera"):
        vorlix.Env(**camera, observation=["eye"])
