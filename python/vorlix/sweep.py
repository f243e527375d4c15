"""Many runs at once: the cases of a table run on Dask workers, each case's CSV written as it ends.

    python3 -m vorlix.sweep CASES.json -o OUT [--scheduler ADDRESS] [--workers N] [--again]

Without a scheduler the cases run on a local cluster of one single-threaded worker process per core.
OUT gets NAME.csv per case (what `vorlix-sim run` prints for it), NAME.log for a case that printed
anything, and summary.csv (a row per case, with columns for each robot of the cases' worlds, each
param of the cases as params.NAME, and each metric of the table's metrics file).
"""

import argparse
import collections
import contextlib
import importlib.util
import io
import itertools
import logging
import math
import numbers
import os
import sys
import threading
import time
import uuid

from . import _controller_params, _sweep_files
from ._sweep_cases import MAX_CASES, PARAM_PREFIX, Case, CasesError, CaseTable, load_cases, param_text
from ._sweep_files import SweepError
from ._sweep_summary import cut_error, failed_row, is_metric_name, ok_row, read_summary, write_summary

__all__ = ["Case", "CaseTable", "CasesError", "SweepError", "load_cases", "run_sweep", "main", "MAX_CASES"]

SUMMARY = "summary.csv"
# A case whose worker dies is run once more elsewhere; a second death marks it failed. A case that
# kills every worker it touches would otherwise take the whole cluster down, one worker at a time.
_ALLOWED_WORKER_DEATHS = 1
# The summary is rewritten at most this often while cases finish (and once at the end), so a sweep
# of many short cases does not spend its time rewriting it; and with at least ten times the last
# rewrite's length between two (a summary of 100,000 rows takes some 0.3 s), so a large one takes a
# tenth of the sweep's process at most.
_SUMMARY_EVERY = 1.0
_SUMMARY_SHARE = 0.1
# Two batches in flight per worker thread, the second waiting on the worker while the first runs;
# a batch of at most _LARGEST_BATCH cases, and about _BATCHES_PER_THREAD batches per thread of the
# cases left (README: "Sweeps"; benchmarks/sweep measures the choice).
_IN_FLIGHT_PER_THREAD = 2
_LARGEST_BATCH = 8
_BATCHES_PER_THREAD = 4
_THREADS_EVERY = 0.1
# The local cluster's settings. Its worker processes are forked from a server process made once
# (Python's forkserver) rather than each started afresh (Dask's default, spawn): 14 of them start
# in 0.9 s rather than 1.15 s and stop in 0.05 s rather than 0.35 s on a loaded 15-core machine.
# Never forked from this process itself, whose threads (Dask's event loop) may hold locks then.
# Held for the whole sweep: a worker that replaces a dead one, or joins later, starts so too.
_LOCAL_SETTINGS = {"distributed.scheduler.allowed-failures": _ALLOWED_WORKER_DEATHS,
                   "distributed.worker.multiprocessing-method": "forkserver"}
# Dask sends the source of the code that submits each task to the scheduler's dashboard, found by
# walking the stack to the first frame outside these modules and reading its file: 0.9 ms a task,
# a tenth of a sweep's client at 14 workers. Every module matches, so none is read.
_CLIENT_SETTINGS = {"distributed.diagnostics.computations.ignore-modules": [".*"]}
# The local cluster listens on this address only.
_LOOPBACK = "127.0.0.1"
# A run holds its core for its whole length, so workers beyond the cores only share them; beyond
# this many per core they would only take memory (a worker process is some 100 MB).
_WORKERS_PER_CORE = 4
# A finished CSV that an earlier sweep wrote is read back for its summary row a line at a time, up to
# the bounds of a run's CSV (README: "Without a window").
_RUN_CSV_LINE_BYTES = 1 << 20
_RUN_CSV_BYTES = 4 << 30
# What a case prints is kept up to this many characters in OUT/NAME.log.
_LOG_CHARS = 1 << 20
_LOG_CUT = "\n[vorlix.sweep: the rest of what the case printed is left out]\n"


def _vorlix_run(case):
    import vorlix

    arguments = case.run_arguments()
    return vorlix.run(arguments.pop("script", None), **arguments)


def _error_text(error):
    try:
        from vorlix import Error
    except ImportError:  # a runner of its own, on a worker without the bindings
        Error = ()
    # Our own errors carry our message; anything else (a controller's exception) also its type.
    if isinstance(error, Error):
        return str(error)
    return f"{type(error).__name__}: {error}"


class _CaseOutput(io.TextIOBase):
    """A worker's sys.stdout: what a thread running a case prints goes to that case's log, anything
    else to the stream it replaced. Each thread of a worker runs its own case."""

    def __init__(self, other):
        super().__init__()
        self._other = other
        self._here = threading.local()

    def writable(self):
        return True

    # What code that looks at sys.stdout asks of it: the stream it replaced answers.
    @property
    def encoding(self):
        return getattr(self._other, "encoding", "utf-8")

    @property
    def errors(self):
        return getattr(self._other, "errors", "strict")

    def fileno(self):
        return self._other.fileno()

    def write(self, text):
        log = getattr(self._here, "log", None)
        if log is None:
            return self._other.write(text)
        # A controller that prints every frame of a long run: its first _LOG_CHARS are kept.
        room = _LOG_CHARS - log.tell()
        if room > 0:
            log.write(text[:room])
            if len(text) > room:
                log.write(_LOG_CUT)
        return len(text)

    def flush(self):
        if getattr(self._here, "log", None) is None:
            self._other.flush()

    @contextlib.contextmanager
    def gathering(self):
        self._here.log = log = io.StringIO()
        try:
            yield log
        finally:
            self._here.log = None


def _case_output():
    """This worker process's _CaseOutput, made the first time. What is written to the descriptor
    itself (a C library's printf, os.write(1, ...)) goes to the worker's standard error for good: a
    local cluster's workers share the sweep's standard output, on which the sweep prints nothing."""
    if isinstance(sys.stdout, _CaseOutput):
        return sys.stdout
    try:
        sys.stdout.flush()
        os.dup2(sys.stderr.fileno(), 1)
        other = sys.stdout
    except (AttributeError, OSError, ValueError):  # no descriptors to join (a stream replaced by a test)
        other = sys.stderr
    sys.stdout = _CaseOutput(other)
    return sys.stdout


# A table's metrics file, loaded once per worker process and again when it changes (a scheduler's
# workers outlive a sweep): {path: (its modification time and size, its metrics function)}.
_METRICS = {}


def _metrics_function(path):
    status = os.stat(path)
    version = status.st_mtime_ns, status.st_size
    known = _METRICS.get(path)
    if known and known[0] == version:
        return known[1]
    found = importlib.util.spec_from_file_location(f"_vorlix_metrics_{len(_METRICS)}", path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    function = getattr(module, "metrics", None)
    if not callable(function):
        raise SweepError(f"{path}: defines no function metrics(table, params)")
    _METRICS[path] = version, function
    return function


def _metric_cell(name, value, row):
    """A metric's value as its summary cell: a number or a text; None (no value) a blank."""
    if not is_metric_name(name, row):
        raise SweepError(f"the metric name {name!r} is taken by a column of the summary, or is no name")
    if value is None:
        return ""
    if isinstance(value, str):
        return value
    if isinstance(value, numbers.Real) and not isinstance(value, bool) and type(value).__name__ != "bool_":
        return str(int(value)) if isinstance(value, numbers.Integral) else repr(float(value))
    raise SweepError(f"the metric {name} is {type(value).__name__}, not a number or a text")


def _with_metrics(row, text, params, metrics):
    """The row with the metrics' columns of the run, or failed with what went wrong in them: the
    run's own figures stay, and its CSV is kept to look into."""
    import vorlix

    try:
        values = _metrics_function(metrics)(vorlix.table(text), dict(params or {}))
        if not isinstance(values, dict):
            raise SweepError(f"metrics returned {type(values).__name__}, not a dict")
        cells = {name: _metric_cell(name, value, row) for name, value in values.items()}
    except (Exception, SystemExit) as e:
        failed = dict(row, status="failed")
        failed["error"] = cut_error(f"metrics: {_error_text(e)}")
        return failed
    row.update(cells)
    return row


def _param_columns(case):
    """The case's params as the summary's params.NAME columns."""
    return {f"{PARAM_PREFIX}{k}": param_text(v) for k, v in (case.params or {}).items()}


def run_case(case, runner=None, metrics=None):
    """Runs one case on this process; what a Dask worker executes.

    Returns (name, csv text or None, summary row, log): the row as the summary shows it (figures,
    params and the metrics of the file at `metrics`, when given), the log what the case printed. An
    exception of the run (a bad robot file, a controller that raises, a world that turns non-finite)
    is the case's failure, not the worker's: it comes back as the row's error.
    """
    try:
        from distributed import get_worker

        worker = get_worker().address
    except (ImportError, ValueError):
        worker = ""
    gathering = _case_output().gathering() if worker else contextlib.nullcontext(io.StringIO())
    params = _param_columns(case)
    start = time.perf_counter()
    with gathering as log, _controller_params.handing(case.params):
        try:
            text = (runner or _vorlix_run)(case)
            error = "" if isinstance(text, str) else f"the run returned {type(text).__name__}, not a CSV's text"
        except (Exception, SystemExit) as e:
            text, error = None, _error_text(e)
        wall = time.perf_counter() - start
        if error:
            return case.name, None, dict(failed_row(case.name, error, wall, worker), **params), log.getvalue()
        try:
            row = dict(ok_row(case.name, text, wall, worker), **params)
        except ValueError as e:  # a runner of the caller's that returned no run's CSV
            return case.name, None, dict(failed_row(case.name, f"the run's CSV: {e}", wall, worker), **params), \
                log.getvalue()
        if metrics:
            row = _with_metrics(row, text, case.params, metrics)
    return case.name, text, row, log.getvalue()


def run_cases(cases, runner=None, metrics=None):
    """Runs a batch of cases one after the other on this process: a task of many short cases costs
    one round trip to the scheduler, not one each."""
    return [run_case(case, runner, metrics) for case in cases]


class _Progress:
    """One line on a terminal: cases done of all, failed so far, an estimate of the time left."""

    def __init__(self, total, kept, stream):
        self._total = total
        self._stream = stream if stream is not None and stream.isatty() else None
        self._start = time.monotonic()
        self._kept = kept
        self._done = kept
        self._failed = 0
        self._shown = 0.0

    def _write(self, text):
        # A terminal that went away (closed, a broken pipe) stops the progress line, not the sweep.
        try:
            self._stream.write(text)
            self._stream.flush()
        except (OSError, ValueError):
            self._stream = None

    def finished(self, failed):
        self._done += 1
        self._failed += failed
        now = time.monotonic()
        if self._stream and (now - self._shown >= 0.2 or self._done == self._total):
            self._shown = now
            left = (now - self._start) / (self._done - self._kept) * (self._total - self._done)
            self._write(f"\rvorlix.sweep: {self._done} of {self._total} done, {self._failed} failed, "
                        f"{_duration_text(left)} left   ")

    def close(self):
        if self._stream and self._done > self._kept:
            self._write("\n")


def _duration_text(seconds):
    seconds = round(seconds)
    if seconds < 60:
        return f"{seconds} s"
    if seconds < 3600:
        return f"{seconds // 60} min {seconds % 60:02d} s"
    return f"{seconds // 3600} h {seconds // 60 % 60:02d} min"


def _kept_row(case, out, earlier, metrics):
    """The summary row of a case whose CSV an earlier sweep completed, or None when that CSV holds no
    run after all (someone else's file), or when the table's metrics need the run's worker and no
    earlier row has them: the case runs again."""
    row = earlier.get(case.name)
    if row and row["status"] == "ok":
        return row
    if metrics:
        return None
    f = _sweep_files.open_regular(os.path.join(out, case.name + ".csv"))
    if f is None:
        return None
    try:
        with f:
            row = ok_row(case.name, _sweep_files.bounded_lines(f, _RUN_CSV_LINE_BYTES, _RUN_CSV_BYTES), None, "")
    except (OSError, ValueError):
        return None
    row.update(_param_columns(case))
    return row


def _cores():
    """The cores this process may run on (a container or taskset may allow fewer than the machine's)."""
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:
        return os.cpu_count() or 1


def _client(scheduler, workers, count):
    import dask
    from distributed import Client, LocalCluster

    if scheduler:
        try:
            return Client(scheduler, timeout=30), None
        except (OSError, TimeoutError, ValueError) as e:  # ValueError: an address Dask cannot read
            raise SweepError(f"cannot reach the scheduler at {scheduler}: {e}") from None
    # One single-threaded process per core: a run holds its core for its whole length, and separate
    # processes keep one case's crash from taking the others with it. Every listener of the cluster
    # is on the loopback address: the scheduler's and the workers' (which bind to host), and their
    # HTTP servers, which Dask opens on every interface unless given an address, whether a
    # dashboard is asked for or not. The scheduler serves no dashboard.
    # The cases start on the first worker up; the others join as they come (the last of 14 some
    # 0.5 s after the first on a loaded machine, out of a sweep of seconds).
    wanted = min(workers or _cores(), count)
    try:
        with dask.config.set(_LOCAL_SETTINGS):
            cluster = LocalCluster(n_workers=1, threads_per_worker=1, processes=True,
                                   host=_LOOPBACK, dashboard_address=f"{_LOOPBACK}:0",
                                   worker_dashboard_address=f"{_LOOPBACK}:0", scheduler_kwargs={"dashboard": False},
                                   silence_logs=logging.CRITICAL)
            if wanted > 1:
                cluster.scale(wanted)
    except (OSError, TimeoutError, RuntimeError) as e:
        raise SweepError(f"cannot start the local cluster: {type(e).__name__}: {e}") from None
    try:
        return Client(cluster), cluster
    except BaseException:
        _quietly(cluster.close)
        raise


def _quietly(step):
    """Runs a clean-up step and returns what it raised, raising nothing: a clean-up must not hide what
    ended the sweep."""
    try:
        step()
    except Exception as e:  # noqa: BLE001 - whatever the step raises, the sweep's own end comes first
        return e
    return None


def _died_text(error):
    from distributed.scheduler import KilledWorker

    if isinstance(error, KilledWorker):
        worker = getattr(error.last_worker, "address", error.last_worker)
        deaths = error.allowed_failures + 1
        if deaths == 2:
            return f"the worker running this case died, and again on the retry (last {worker})"
        return f"the workers running this case died {deaths} times (last {worker})"
    return f"{type(error).__name__}: {error}"


def _check_scheduler(scheduler):
    """Refuses an address of no form Dask reads before anything is made; whether a scheduler answers
    there is for the connection to tell."""
    if not scheduler:
        return
    from distributed.comm.addressing import get_address_host_port

    try:
        get_address_host_port(scheduler)
    except ValueError as e:
        raise SweepError(f"cannot reach the scheduler at {scheduler}: {e}") from None


def _check_workers(workers):
    if workers is None:
        return
    most = _WORKERS_PER_CORE * _cores()
    if isinstance(workers, bool) or not isinstance(workers, int) or not 1 <= workers <= most:
        raise SweepError(f"workers: {workers!r} is not a number of worker processes from 1 to {most} "
                         f"({_WORKERS_PER_CORE} per core)")


class _Batches:
    """Which cases go out next, and how many at once.

    A task is a batch of cases, and each worker thread has two in flight, so that a worker never
    waits a round trip to the scheduler between cases, and the scheduler and this process handle a
    task per few cases, not one per case. Batches shrink as the sweep nears its end (a share of
    the cases left per thread), so that the last ones spread over every worker. A worker that dies
    takes every task it held down with it, the innocent beside the guilty: from the first task given
    up on, the sweep lets what is out come back, then sends one case per task and one task per
    thread, and each case of a task given up on before runs again so, alone on its worker. Only a
    case that dies there is the cause of its death."""

    def __init__(self, client, waiting, count, expected=1):
        self._client = client
        # The threads a local cluster is starting: its tasks go out for all of them at once and wait
        # on the scheduler for the workers that have yet to join, which would otherwise stand idle
        # until the first batches came back.
        self._expected = expected
        self._waiting = waiting
        self._left = count  # cases of the table not yet sent
        self._again = collections.deque()  # cases of given-up batches, each to run alone
        self._out = {}  # future: (its batch, whether it went out alone on its worker)
        self._isolated = False
        self._threads = 1
        self._asked = -math.inf

    def _thread_count(self):
        # Workers join while the sweep runs (a local cluster's after its first, a scheduler's at
        # any time); asking the scheduler costs a round trip (about a millisecond), so it is asked
        # at most every _THREADS_EVERY.
        now = time.monotonic()
        if now - self._asked >= _THREADS_EVERY:
            self._asked = now
            self._threads = max(1, sum(self._client.nthreads().values()))
        # Alone on its worker means no more tasks out than threads to run them.
        return self._threads if self._isolated else max(self._threads, self._expected)

    def more(self):
        """The batches to send now, one at a time."""
        threads = self._thread_count()
        if self._isolated and not all(alone for _, alone in self._out.values()):
            return
        while len(self._out) < threads * (1 if self._isolated else _IN_FLIGHT_PER_THREAD):
            if self._again:
                yield [self._again.popleft()]
                continue
            size = 1 if self._isolated else math.ceil(self._left / (_BATCHES_PER_THREAD * threads))
            size = max(1, min(_LARGEST_BATCH, size))
            batch = list(itertools.islice(self._waiting, size))
            if not batch:
                return
            self._left -= len(batch)
            yield batch

    def sent(self, future, batch):
        self._out[future] = batch, self._isolated

    def back(self, future):
        """The batch of a future that came back, and whether it was alone on its worker."""
        return self._out.pop(future)

    def died(self, batch, alone):
        """Whether the cases of a task that did not come back go out again, each alone: all but one
        that was alone on its worker, whose death was its own."""
        self._isolated = True
        if alone:
            return False
        self._again.extend(batch)
        return True


def run_sweep(cases, out, scheduler=None, workers=None, again=False, progress=True, runner=None):
    """Runs the cases of the table at `cases` (a CASES.json path) and writes OUT.

    scheduler: the address of a Dask scheduler whose workers run the cases; None starts a local
    cluster of `workers` single-threaded processes (one per core when None, at most four per core)
    listening on 127.0.0.1 only. Cases whose CSV an earlier sweep completed are kept unless `again`.
    progress: the stream that shows the progress line and notices when it is a terminal (True:
    standard error; None: nowhere). runner: what runs a case on the worker (default `vorlix.run`), a
    function of a `Case` returning the CSV text; it must be importable on the workers.

    Returns the summary rows (dicts of the summary's columns) in the table's order; a row has a
    further robot's NAME_... columns only when its case's world has that robot, a params.NAME column
    only when its case has that param, and the metrics' columns when they were made. Raises SweepError
    (a vorlix.Error) when the sweep cannot start or go on: a bad table (CasesError), an output
    folder or file that cannot be written, no scheduler; its message names the file or argument.
    """
    table = load_cases(cases)
    if table.metrics and not os.path.isfile(table.metrics):
        raise CasesError(f"{cases}: the metrics file {table.metrics} is not a file that can be read")
    if not os.fspath(out):
        raise SweepError("the output folder is an empty path")
    _check_scheduler(scheduler)
    _check_workers(workers)
    _sweep_files.make_folder(out)
    summary_path = os.path.join(out, SUMMARY)
    if progress is True:
        progress = sys.stderr
    elif progress is False:
        progress = None
    names = table.names
    rows = {}
    if not again:
        earlier = read_summary(summary_path, set(names))
        for case in table:
            if _sweep_files.run_csv_complete(os.path.join(out, case.name + ".csv")):
                row = _kept_row(case, out, earlier, table.metrics)
                if row is not None:
                    rows[case.name] = row
        del earlier
    count = len(names) - len(rows)

    def write():
        write_summary(summary_path, [rows[name] for name in names if name in rows])

    if not count:
        write()
        return [rows[name] for name in names]

    settings = contextlib.ExitStack()
    import dask
    import distributed  # noqa: F401 - its defaults in Dask's settings first, for these to set back

    settings.enter_context(dask.config.set(_CLIENT_SETTINGS))
    if not scheduler:
        settings.enter_context(dask.config.set(_LOCAL_SETTINGS))
    try:
        client, cluster = _client(scheduler, workers, count)
    except BaseException:
        settings.close()
        raise
    shown = _Progress(len(names), len(names) - count, progress)
    try:
        from distributed import as_completed

        if scheduler and not client.scheduler_info().get("workers") and progress is not None:
            progress.write(f"vorlix.sweep: the scheduler at {scheduler} has no workers yet; waiting for one\n")
        # The table's cases made one at a time, as they are sent: a large grid is never held whole.
        waiting = (case for case in table if case.name not in rows)
        expected = len(cluster.worker_spec) if cluster is not None else 1
        batches = _Batches(client, waiting, count, expected)
        # Results fetched as their tasks end, on Dask's own thread: asking for each in turn here
        # cost a round trip to the worker apiece, 3.5 ms a task and most of a sweep at 14 workers.
        running = as_completed(with_results=True, raise_errors=False)

        def fill():
            for batch in batches.more():
                key = f"vorlix-cases-{batch[0].name}-{uuid.uuid4().hex}"
                future = client.submit(run_cases, batch, runner, table.metrics, key=key, pure=False)
                batches.sent(future, batch)
                running.add(future)

        fill()
        next_write = 0.0
        for future, outcome in running:
            # Let go of the result at once: it stays in a worker's memory while a future holds it.
            batch, alone = batches.back(future)
            failure = _task_failure(future, outcome)
            if failure is None:
                results = outcome
            else:  # the task did not return: its workers died, or it never ran
                future.release()
                if batches.died(batch, alone):  # the batch's cases run again, each alone
                    fill()
                    continue
                row = dict(failed_row(batch[0].name, _died_text(failure)), **_param_columns(batch[0]))
                results = [(batch[0].name, None, row, "")]
            future.release()
            fill()
            for name, text, row, log in results:
                _finished(out, name, text, log)
                rows[name] = row
                shown.finished(row["status"] == "failed")
            if time.monotonic() >= next_write:
                start = time.monotonic()
                write()
                next_write = time.monotonic() + max(_SUMMARY_EVERY, (time.monotonic() - start) / _SUMMARY_SHARE)
    finally:
        # Each clean-up runs whatever the others do; none raises over what ended the loop.
        problems = [_quietly(step) for step in (write, shown.close, client.close)]
        if cluster is not None:
            _quietly(cluster.close)
        settings.close()
    # The loop ended by itself: a summary that could not be written is the sweep's failure.
    if problems[0] is not None:
        raise problems[0]
    return [rows[name] for name in names]


def _task_failure(future, outcome):
    """What kept a task from returning (its exception, or its cancelling), or None: as_completed
    hands an erred task's (type, exception, traceback) as its result."""
    if future.status == "error":
        return outcome[1] if isinstance(outcome, tuple) and len(outcome) == 3 else RuntimeError(str(outcome))
    if future.status == "cancelled" or isinstance(outcome, BaseException):
        return outcome if isinstance(outcome, BaseException) else RuntimeError("cancelled")
    return None


def _finished(out, name, text, log):
    """Writes what came back of a case: its CSV when it ran, and its log when it printed anything (an
    earlier run's log removed when this one printed nothing)."""
    if text is not None:
        _sweep_files.write_whole(os.path.join(out, name + ".csv"), text)
    path = os.path.join(out, name + ".log")
    if log:
        _sweep_files.write_whole(path, log)
    elif os.path.lexists(path):
        _sweep_files.remove(path)


def main(argv=None):
    parser = argparse.ArgumentParser(
        prog="python3 -m vorlix.sweep",
        description="Runs the cases of CASES.json on Dask workers; writes OUT/NAME.csv per case and "
        "OUT/summary.csv. Exit status 1 when a case failed.")
    parser.add_argument("cases", metavar="CASES.json", help="the table of cases")
    parser.add_argument("-o", "--out", metavar="OUT", required=True, help="the output folder")
    parser.add_argument("--scheduler", metavar="ADDRESS", help="a Dask scheduler's address (tcp://HOST:PORT)")
    parser.add_argument("--workers", metavar="N", type=int, help="local worker processes (default: one per core)")
    parser.add_argument("--again", action="store_true", help="rerun cases whose CSV is already complete")
    args = parser.parse_args(argv)
    if args.workers is not None and args.workers < 1:
        parser.error("--workers must be 1 or more")
    if args.workers is not None and args.workers > _WORKERS_PER_CORE * _cores():
        parser.error(f"--workers {args.workers}: at most {_WORKERS_PER_CORE * _cores()} ({_WORKERS_PER_CORE} per core "
                     "of this machine)")
    if args.workers is not None and args.scheduler:
        parser.error("--workers is for the local cluster; a scheduler has its own workers")
    # Dask's own log lines (a worker restarting, a lost connection) are not ours to print.
    logging.getLogger("distributed").setLevel(logging.CRITICAL)
    try:
        rows = run_sweep(args.cases, args.out, args.scheduler, args.workers, args.again)
    except SweepError as e:
        print(f"vorlix.sweep: {e}", file=sys.stderr)
        return 1
    except OSError as e:  # one the sweep does not expect: still a message, not a traceback
        print(f"vorlix.sweep: {e.filename or args.out}: {_sweep_files.reason(e)}", file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        print(f"\nvorlix.sweep: interrupted; the cases that finished are in {args.out}", file=sys.stderr)
        return 130
    failed = [r["name"] for r in rows if r["status"] == "failed"]
    if failed:
        print(f"vorlix.sweep: {len(failed)} of {len(rows)} cases failed (see {os.path.join(args.out, SUMMARY)})",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    # Run the imported module's main, not this copy's: the workers unpickle run_case as
    # vorlix.sweep.run_case, which must be the function submitted.
    from vorlix.sweep import main as _main

    sys.exit(_main())
