"""The corridor-training example: a short search already drives further than the untrained policy."""
import os
import re

from conftest import example


def test_a_short_training_beats_the_untrained_policy_on_the_held_out_starts(capsys):
    _, training = example(os.path.join("..", "train_corridor.py"))
    _, before, after, _ = training.main(["--short"])
    # Standing still earns nothing; a policy that drives even the first leg earns over a hundred.
    assert before.max() < 1
    assert after.mean() > 100
    assert re.search(r"^reached the end in \d+ of 10 held-out starts$", capsys.readouterr().out, re.M)
