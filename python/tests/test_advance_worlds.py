"""vorlix.advance_worlds: several worlds stepped side by side in one call, as each alone would step."""
import pytest

import vorlix
from test_episodes import fingerprint, sensing_maze

COMMANDS = [(1, 0.6), (-0.4, 0.9), (0.7, 0.7)]


def trace(step, worlds, steps=40):
    out = []
    for i in range(steps):
        commands = [COMMANDS[(i // 10 + k) % 3] for k in range(len(worlds))]
        step(worlds, commands)
        out.append([fingerprint(w.state()) for w in worlds])
    return out


def one_by_one(worlds, commands):
    for w, (left, right) in zip(worlds, commands):
        w.command(left, right)
        w.advance(0.05)


def together(worlds, commands):
    vorlix.advance_worlds(worlds, commands, 0.05)


def test_worlds_stepped_together_step_as_each_alone():
    alone = trace(one_by_one, [sensing_maze(seed=k) for k in range(3)])
    assert trace(together, [sensing_maze(seed=k) for k in range(3)]) == alone


def test_a_snapshot_after_steps_together_restores_them():
    worlds = [sensing_maze(seed=k) for k in range(2)]
    trace(together, worlds, steps=12)
    snapshots = [w.snapshot() for w in worlds]
    after = trace(together, worlds, steps=8)
    for w, s in zip(worlds, snapshots):
        w.restore(s)
    assert trace(together, worlds, steps=8) == after


@pytest.mark.parametrize("commands, seconds, message", [
    ([(1, 1)], 0.05, "1 commands for 2 worlds"),
    ([(1, 1), (2, 0)], 0.05, "a wheel command is a fraction"),
    ([(1, 1), (1, 1)], -1, "an advance"),
])
def test_a_bad_batch_is_refused_before_any_world_steps(commands, seconds, message):
    worlds = [sensing_maze(), sensing_maze()]
    with pytest.raises(ValueError, match=message):
        vorlix.advance_worlds(worlds, commands, seconds)
    assert [w.time for w in worlds] == [0, 0]


def test_the_same_world_twice_is_refused():
    w = sensing_maze()
    with pytest.raises(ValueError, match="the same world"):
        vorlix.advance_worlds([w, w], [(1, 1), (1, 1)], 0.05)
