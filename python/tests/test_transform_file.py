"""transform_file: the command line's run of a file, returned instead of printed."""

import os
import shutil

import pytest

import koravin
from conftest import interrupt, runs_without_the_gil


def without_run_time(report):
    """A report without its line of the run's own date and time."""
    return [line for line in report.read_bytes().split(b"\r\n") if not line.startswith(b"Izvedba")]


@pytest.mark.parametrize("name, options, cli_options", [
    ("csv/velocities.csv", dict(velocities="file"), ["--velocities", "file"]),
    ("forms/itrs.xyz", dict(source="ITRF2014", target="D96-17", etrs_coordinates="tm",
                            etrs_height="svs2010"),
     ["--from", "ITRF2014", "--to", "D96-17", "--etrs-coordinates", "tm", "--etrs-height",
      "svs2010"]),
])
def test_outputs_equal_the_command_lines_bytes(name, options, cli_options, data, cli, tmp_path):
    # Fault: the library's run differing from the command line's in any byte of the output.
    source = tmp_path / "in" / pathlib_name(name)
    source.parent.mkdir()
    shutil.copy(data / name, source)
    folder = cli(*cli_options, "--date", "2021-07-01", "--time", "12:00", source)
    mine = tmp_path / "mine"
    mine.mkdir()
    run = koravin.transform_file(source, date="2021-07-01T12:00:00", output_dir=mine, **options)
    assert run.status == "completed"
    assert len(run.outputs) == 2
    for path in map(type(mine), run.outputs):
        theirs = folder / path.name
        if path.suffix == ".rep":
            assert without_run_time(path) == without_run_time(theirs)
        else:
            assert path.read_bytes() == theirs.read_bytes()
    # Outside the domain: copied where the two sides have one form, otherwise left out.
    assert run.points > 0 and run.outside + run.omitted > 0
    assert run.messages[-1][0] == "notice"


def test_a_conversion_equals_the_command_lines_bytes(data, cli, tmp_path):
    # Fault: ETRS89 on both sides not reaching the run, or a time asked for where none is used.
    source = tmp_path / "etrs.xyz"
    shutil.copy(data / "forms/etrs.xyz", source)
    folder = cli("--from", "D96-17", "--to", "D96-17", "--to-coordinates", "tm",
                 "--to-height", "svs2010", source)
    mine = tmp_path / "mine"
    mine.mkdir()
    run = koravin.transform_file(source, "D96-17", "D96-17", to_coordinates="tm",
                                 to_height="svs2010", output_dir=mine)
    output = mine / "etrs_D96-17_TM_SVS2010.xyz"
    assert run.status == "completed" and str(output) in run.outputs
    assert output.read_bytes() == (folder / output.name).read_bytes()
    assert without_run_time(mine / "etrs_D96-17_TM_SVS2010.rep") == \
        without_run_time(folder / "etrs_D96-17_TM_SVS2010.rep")
    with pytest.raises(koravin.Error, match="no time with ETRS89 on both sides"):
        koravin.transform_file(source, "D96-17", "D96-17", to_coordinates="tm",
                               date="2021-07-01", output_dir=mine)


def pathlib_name(name):
    return name.rsplit("/", 1)[-1]


def test_counts_warnings_and_refusals(data, tmp_path):
    source = tmp_path / "velocities.csv"
    shutil.copy(data / "csv/velocities.csv", source)
    run = koravin.transform_file(source, velocities="file", date="2021-07-01")
    assert (run.points, run.outside, run.bad_lines) == (4, 2, 1)
    assert run.warnings == ("V vhodni datoteki je vrstica z neustreznim številom elementov!",)
    assert (tmp_path / "velocities_ITRF2014.csv").exists()

    missing = tmp_path / "missing.xyz"
    with pytest.raises(FileNotFoundError):  # as open raises it
        koravin.transform_file(missing, date="2021-07-01")
    refused = koravin.transform_file(missing, date="2021-07-01", check=False)
    assert refused.status == "refused" and refused.outputs == ()
    with pytest.raises(koravin.Error, match="unknown frame"):
        koravin.transform_file(source, "D96", "ITRF2014")
    with pytest.raises(koravin.Error, match="not an existing folder"):
        koravin.transform_file(source, output_dir=tmp_path / "nowhere")


def test_paths_as_os_takes_them(data, tmp_path):
    # Fault: a NUL cutting a path short (a run into another folder reported as completed),
    # a name that is not UTF-8 refused with the extension's internal signature.
    source = tmp_path / "velocities.csv"
    shutil.copy(data / "csv/velocities.csv", source)
    for path, output_dir in ((source, f"{tmp_path}\0junk"), (f"{source}\0junk", tmp_path)):
        with pytest.raises(koravin.Error, match="NUL character"):
            koravin.transform_file(path, date="2021-07-01", output_dir=output_dir)
    assert os.listdir(tmp_path) == ["velocities.csv"]
    with pytest.raises(koravin.Error, match="no file name of this system"):
        koravin.transform_file("\ud800.csv", date="2021-07-01")

    # Bytes that are not UTF-8, as bytes and as the text os.fsdecode makes of them.
    folder = os.path.join(bytes(tmp_path), b"out\xff")
    os.mkdir(folder)
    odd = os.path.join(bytes(tmp_path), b"v\xe8.csv")
    shutil.copy(source, odd)
    expected = [os.path.join(folder, b"v\xe8_ITRF2014." + kind) for kind in (b"csv", b"rep")]
    for path, output_dir in ((odd, folder), (os.fsdecode(odd), os.fsdecode(folder))):
        run = koravin.transform_file(path, date="2021-07-01", output_dir=output_dir)
        assert [os.fsencode(output) for output in run.outputs] == expected
        assert all(os.path.exists(output) for output in run.outputs)


def big_file(folder, lines):
    """An XYZ file of `lines` points in Ljubljana."""
    path = folder / "big.xyz"
    path.write_bytes(b"4292609.797 1113638.982 4569215.417\r\n" * lines)
    return path


def test_the_gil_is_released_while_a_file_runs(tmp_path):
    # Fault: the run holding the GIL, so that no other thread runs meanwhile.
    source = big_file(tmp_path, 200_000)
    assert runs_without_the_gil(lambda: koravin._koravin.run_file(
        bytes(source), "D96-17", "ITRF2014", (2021, 7, 1, 12, 0, 0), False, None, None, None,
        None, None, None, b""))


def test_ctrl_c_ends_a_file_run_and_puts_nothing_in_place(tmp_path):
    # Fault: the signal heard only once the run has ended, its outputs put in place.
    source = big_file(tmp_path, 1_000_000)
    folder = tmp_path / "out"
    folder.mkdir()
    interrupt(lambda: koravin.transform_file(source, date="2021-07-01", output_dir=folder),
              lambda: any(folder.iterdir()))  # the run has begun to write
    assert list(folder.iterdir()) == []
