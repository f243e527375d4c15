"""Files of OUT that appear whole or not at all."""

import os


def write_whole(path, text):
    """Writes text to path through path.partial and a rename: an interrupted sweep leaves either the
    old file or the new one, never half of one."""
    partial = path + ".partial"
    with open(partial, "w", encoding="utf-8", newline="") as f:
        f.write(text)
    os.replace(partial, path)


# Every run CSV starts with its header, whose first column is the time.
_RUN_CSV_START = b"time,"


def run_csv_complete(path):
    """Whether path holds a finished run: a run CSV's header first and a whole line last. The sweep
    makes NAME.csv by a rename only, so anything else was put there by someone else."""
    try:
        with open(path, "rb") as f:
            start = f.read(len(_RUN_CSV_START))
            f.seek(0, os.SEEK_END)
            if f.tell() == 0:
                return False
            f.seek(-1, os.SEEK_END)
            return start == _RUN_CSV_START and f.read(1) == b"\n"
    except OSError:
        return False
