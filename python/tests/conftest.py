"""Fixtures of the koravin package's tests: the repository's test data and the command line."""

import os
import pathlib
import signal
import subprocess
import sys
import threading
import time

import pytest

DATA = pathlib.Path(os.environ.get(
    "KORAVIN_TEST_DATA_DIR", pathlib.Path(__file__).resolve().parents[2] / "tests" / "data"))


@pytest.fixture
def data():
    return DATA


@pytest.fixture
def cli(tmp_path):
    """Runs koravin-cli (KORAVIN_CLI) with its outputs in a folder of its own; returns the folder."""
    program = os.environ.get("KORAVIN_CLI")
    if not program:
        pytest.skip("KORAVIN_CLI names no koravin-cli to compare with")

    def run(*arguments):
        folder = tmp_path / "cli"
        folder.mkdir(exist_ok=True)
        done = subprocess.run([program, "-q", "-o", str(folder), *map(str, arguments)],
                              capture_output=True)
        assert done.returncode == 0, done.stderr.decode()
        return folder

    return run


def read_table(path, separator=None):
    """The lines of a file as lists of words (CR LF or LF), decoded as Windows-1250; empty
    lines, which have no output line, are left out."""
    lines = [line for line in path.read_bytes().decode("cp1250").splitlines() if line.strip()]
    return [line.split(separator) if separator else line.split() for line in lines]


def runs_without_the_gil(call):
    """Whether the main thread ran while `call` worked in another thread.

    With a switch interval far beyond the call, the main thread can run before the worker
    ends only if the worker lets the GIL go. `call` should be the extension's own function:
    numpy's loops and the file system's calls around it may let the GIL go for a moment too.
    """
    started, seen, done = threading.Event(), [], []

    def work():
        started.set()
        call()
        done.append(True)

    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000.0)
    try:
        worker = threading.Thread(target=work)
        worker.start()
        started.wait()
        seen.append(bool(done))
        worker.join()
    finally:
        sys.setswitchinterval(interval)
    assert done == [True]
    return seen == [False]


def interrupt(work, ready):
    """Runs work() while another thread sends this process SIGINT, as Ctrl-C does, once
    ready() holds; passes when work() ends in KeyboardInterrupt.

    A signal sent after work() has returned (one that work() never heard) is raised in the
    main thread at once all the same, so that no KeyboardInterrupt escapes the test."""
    lock = threading.Lock()
    finished = []

    def watch():
        deadline = time.monotonic() + 60.0
        while time.monotonic() < deadline:
            with lock:
                if finished:
                    return
                if ready():
                    os.kill(os.getpid(), signal.SIGINT)
                    return
            time.sleep(0.001)

    watcher = threading.Thread(target=watch, daemon=True)
    watcher.start()
    with pytest.raises(KeyboardInterrupt):
        try:
            work()
        finally:
            with lock:
                finished.append(True)
            watcher.join()
