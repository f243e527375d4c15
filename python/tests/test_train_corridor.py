"""The corridor-training example: a short search already drives further than the untrained policy."""
import importlib.util
import os
import re

from conftest import EXAMPLES


def test_a_short_training_beats_the_untrained_policy_on_the_held_out_starts(capsys):
    path = os.path.join(EXAMPLES, "..", "train_corridor.py")
    found = importlib.util.spec_from_file_location("train_corridor", path)
    example = importlib.util.module_from_spec(found)
    found.loader.exec_module(example)
    _, before, after, _ = example.main(["--short"])
    # Standing still earns nothing; a policy that drives even the first leg earns over a hundred.
    assert before.max() < 1
    assert after.mean() > 100
    assert re.search(r"^reached the end in \d+ of 10 held-out starts$", capsys.readouterr().out, re.M)
