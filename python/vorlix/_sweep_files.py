"""The sweep's files: what it reads, bounded and read once, and the files of OUT, which appear whole or
not at all. Every failure of the file system is a SweepError naming the path."""

import os
import stat

from . import Error


class SweepError(Error):
    """A sweep that cannot start or go on: a bad table, an output folder that cannot be written, no
    scheduler. The message names the file or the argument."""


def reason(error):
    """What went wrong, in the system's words ("No space left on device")."""
    return error.strerror or str(error)


def read_bounded(path, limit, what):
    """The bytes of the file at path, read once as a stream, at most limit of them: a pipe, a device
    or /dev/fd/N reads as a file does, and one that does not end is refused at the bound."""
    try:
        with open(path, "rb") as f:
            data = f.read(limit + 1)
    except OSError as e:
        raise SweepError(f"{path}: cannot read ({reason(e)})") from None
    except ValueError:  # a NUL in the path: no file has that name
        raise SweepError(f"{path!r}: cannot read (a file name holds no NUL)") from None
    if len(data) > limit:
        raise SweepError(f"{path}: larger than {limit} bytes, the most a {what} may hold")
    return data


def open_regular(path):
    """path opened for reading in binary when it is a regular file, else None. OUT's files are the
    sweep's own: a FIFO or a device in their place was put there by someone else, and opening it
    without O_NONBLOCK could wait for a writer for ever."""
    try:
        fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC)
    except OSError:
        return None
    try:
        if stat.S_ISREG(os.fstat(fd).st_mode):
            os.set_blocking(fd, True)
            return os.fdopen(fd, "rb")
    except OSError:
        pass
    os.close(fd)
    return None


def bounded_lines(f, line_limit, total_limit):
    """The lines of a binary file as text, each at most line_limit bytes (its line end included), at
    most total_limit in all; ValueError beyond either, or for a line that is not UTF-8."""
    total = 0
    number = 0
    while True:
        line = f.readline(line_limit + 1)
        if not line:
            return
        number += 1
        total += len(line)
        if len(line) > line_limit:
            raise ValueError(f"line {number} is longer than {line_limit} bytes")
        if total > total_limit:
            raise ValueError(f"larger than {total_limit} bytes")
        yield line.decode("utf-8")


def _remove_quietly(path):
    try:
        os.unlink(path)
    except OSError:
        pass


def remove(path):
    """Removes the file at path; SweepError names it when the folder refuses."""
    try:
        os.unlink(path)
    except FileNotFoundError:
        pass
    except OSError as e:
        raise SweepError(f"{path}: cannot remove ({reason(e)})") from None


def write_whole(path, text):
    """Writes text to path through path.partial and a rename: an interrupted sweep leaves either the
    old file or the new one, never half of one. Whatever held path.partial is removed first and the
    file made afresh, so a FIFO or a link left there is never written through. SweepError names the
    file the folder, the disk or the rename refused."""
    partial = path + ".partial"
    try:
        try:
            os.unlink(partial)
        except FileNotFoundError:
            pass
        fd = os.open(partial, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_CLOEXEC, 0o666)
        with os.fdopen(fd, "w", encoding="utf-8", newline="") as f:
            f.write(text)
        os.replace(partial, path)
    except OSError as e:
        _remove_quietly(partial)
        # The system names the file it refused (the rename's target last); a full disk names none.
        refused = e.filename2 or e.filename or path
        raise SweepError(f"{refused}: cannot write ({reason(e)})") from None


def make_folder(path):
    """Makes the output folder (and its parents) unless it is there."""
    try:
        os.makedirs(path, exist_ok=True)
    except FileExistsError:
        raise SweepError(f"{path}: cannot make the output folder (a file of that name is in the way)") from None
    except OSError as e:
        raise SweepError(f"{path}: cannot make the output folder ({reason(e)})") from None
    except ValueError:  # a NUL in the path
        raise SweepError(f"{path!r}: cannot make the output folder (a folder's name holds no NUL)") from None


# Every run CSV starts with its header, whose first column is the time.
_RUN_CSV_START = b"time,"


def run_csv_complete(path):
    """Whether path holds a finished run: a regular file with a run CSV's header first and a whole line
    last. The sweep makes NAME.csv by a rename only, so anything else was put there by someone else."""
    f = open_regular(path)
    if f is None:
        return False
    try:
        with f:
            start = f.read(len(_RUN_CSV_START))
            f.seek(0, os.SEEK_END)
            if f.tell() == 0:
                return False
            f.seek(-1, os.SEEK_END)
            return start == _RUN_CSV_START and f.read(1) == b"\n"
    except OSError:
        return False
