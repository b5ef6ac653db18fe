"""Fixtures of the koravin package's tests: the repository's test data and the command line."""

import os
import pathlib
import subprocess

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
