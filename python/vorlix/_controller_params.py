"""The params of a sweep's case, handed to the Python controllers that its run makes.

A controller file is loaded by the run itself, on the thread that called it; while `handing(params)`
holds, every controller made on this thread calls its file's `configure(params)` before its first
`control(state)`. A thread of its own each: a worker of several threads runs cases side by side.
"""

import contextlib
import threading

_here = threading.local()


def current():
    """The params handed to this thread's controllers, or None outside `handing`."""
    return getattr(_here, "params", None)


@contextlib.contextmanager
def handing(params):
    before = current()
    _here.params = params
    try:
        yield
    finally:
        _here.params = before
