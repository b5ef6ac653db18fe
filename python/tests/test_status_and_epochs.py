"""Each point's status, missing values, epochs as people hold them and the package's conventions."""

import datetime
import os
import pathlib
import subprocess

import numpy as np
import pytest

import koravin

ITRF = (4292612.9106, 1113638.8614, 4569213.5490)  # GSR1 in ITRF2020
D96 = (4292609.797, 1113638.982, 4569215.417)


def columns(*points):
    return tuple(np.array(c, dtype=float) for c in zip(*points))


def test_a_missing_value_gives_nan_for_its_point_only():
    # Fault: one NaN of a table failing the whole call, or passed on as a transformed point.
    t = koravin.Transformer("D96-17", "ITRF2014", epoch=2021.5)
    x, y, z = columns(D96, (np.nan, D96[1], D96[2]), D96, (D96[0], D96[1], np.inf))
    out = t.transform(x, y, z, return_status=True)
    alone = t.transform(*D96)
    for k in range(3):
        assert out[k][0] == alone[k] and out[k][2] == alone[k]
        assert np.isnan(out[k][1]) and np.isnan(out[k][3])
    assert list(out[3]) == [0, koravin.Status.NOT_A_NUMBER, 0, koravin.Status.NOT_A_NUMBER]
    with pytest.raises(koravin.Error, match=r"2 of 4 .*index 1 \(not a number\)"):
        t.transform(x, y, z, errcheck=True)
    # A NaN velocity and a missing per-point epoch are missing values too.
    v = np.array([0.0, np.nan, 0.0, 0.0])
    status = t.transform(x[[0, 0, 0, 0]], y[[0, 0, 0, 0]], z[[0, 0, 0, 0]], v, v * 0, v * 0,
                         epoch=[2021.5, 2021.5, np.nan, None], return_status=True)[-1]
    assert list(status) == [0, 7, 7, 7]


S = koravin.Status


@pytest.mark.parametrize("source, target, kwargs, point, status, reason", [
    ("D96-17", "ITRF2014", {}, (0.0, 0.0, 0.0), S.OUTSIDE_DOMAIN, "position outside the domain"),
    ("D96-17", "ITRF2014", {"etrs_coordinates": "geographic", "etrs_height": "svs2010"},
     (44.0, 15.0, 300.0), S.OUTSIDE_GEOID_GRID, "outside the quasi-geoid's grid"),
    ("ITRF2020", "D96-17", {"etrs_coordinates": "tm"}, (4200000.0, 1600000.0, 4569213.549),
     S.BEYOND_TM_ZONE, "beyond the D96/TM zone"),
    ("D96-17", "D96-17", {"from_coordinates": "geographic", "to_coordinates": "tm"},
     (46.0, 21.0, 300.0), S.BEYOND_TM_ZONE, "beyond the D96/TM zone"),
    ("D17", "D96-17", {"to_coordinates": "geographic", "to_height": "svs2010"},
     (4200000.0, 1600000.0, 4569213.549), S.OUTSIDE_GEOID_GRID, "outside the quasi-geoid's"),
])
def test_each_point_says_its_true_reason(source, target, kwargs, point, status, reason):
    # Fault: a point outside the grid or the zone reported as outside the domain.
    epoch = None if source in ("D96-17", "D17") and target in ("D96-17", "D17") else 2021.5
    t = koravin.Transformer(source, target, epoch, **kwargs)
    good = {"geographic": (46.0, 15.0, 300.0)}.get(kwargs.get("etrs_coordinates")
                                                  or kwargs.get("from_coordinates"), ITRF)
    if source == "D96-17" and not kwargs:
        good = D96
    x, y, z = columns(good, point)
    *out, codes = t.transform(x, y, z, return_status=True)
    assert codes.dtype == np.uint8 and list(codes) == [S.TRANSFORMED, status]
    assert np.isfinite(out[0][0]) and np.isnan(out[0][1])
    with pytest.raises(koravin.Error, match=rf"index 1 \({reason}"):
        t.transform(x, y, z, errcheck=True)
    assert t.transform(*point, return_status=True)[-1] is status


def test_velocity_and_epoch_reasons_and_an_index_in_two_dimensions():
    t = koravin.Transformer("D96-17", "ITRF2014", epoch=2021.5)
    x, y, z = (np.full((2, 2), c) for c in D96)
    vx = np.array([[0.0, 0.0], [2.0, 0.0]])
    *_, codes = t.transform(x, y, z, vx, vx * 0, vx * 0, epoch=[[2021.5, 1e9], [2021.5, 2021.5]],
                            return_status=True)
    assert codes.shape == (2, 2)
    assert codes[0, 1] == S.EPOCH_OUT_OF_RANGE and codes[1, 0] == S.VELOCITY_IMPLAUSIBLE
    with pytest.raises(koravin.Error, match=r"index \(0, 1\) \(epoch outside the calendar\)"):
        t.transform(x, y, z, vx, vx * 0, vx * 0, epoch=[[2021.5, 1e9], [2021.5, 2021.5]],
                    errcheck=True)
    assert S(3).reason == "position outside the domain and velocity beyond 1 m/yr"


MOMENTS = ["2024-03-01T12:00:00", "2021-07-15T03:04:05.250000", "1999-12-31T23:59:59",
           "2024-02-29"]


def expected_epochs():
    return np.array([koravin.epoch_of(m) for m in MOMENTS])


@pytest.mark.parametrize("unit", ["s", "ms", "us", "ns"])
def test_datetime64_epochs_of_any_unit_equal_epoch_of(unit):
    # Fault: a datetime64 taken by its integer (nanoseconds since 1970) or a unit ignored.
    times = np.array(MOMENTS[:3], dtype="datetime64[us]").astype(f"datetime64[{unit}]")
    wanted = expected_epochs()[:3]
    if unit == "s":  # the fraction of a second is cut by the unit itself
        wanted[1] = koravin.epoch_of("2021-07-15T03:04:05")
    t = koravin.Transformer("ITRF2020", "D96-17")
    x, y, z = (np.full(3, c) for c in ITRF)
    by_time = t.transform(x, y, z, epoch=times)
    by_year = t.transform(x, y, z, epoch=wanted)
    assert all(np.array_equal(a, b) for a, b in zip(by_time, by_year))
    for time, epoch in zip(times, wanted):
        assert koravin.epoch_of(time) == epoch
        assert t.transform(*ITRF, epoch=time) == t.transform(*ITRF, epoch=epoch)
    # A day is at 12:00:00, as a date; NaT is a missing value.
    day = np.array(["2024-02-29", "NaT"], dtype="datetime64[D]")
    status = t.transform(x[:2], y[:2], z[:2], epoch=day, return_status=True)[-1]
    assert list(status) == [0, S.NOT_A_NUMBER]
    assert koravin.epoch_of(day[0]) == koravin.epoch_of(datetime.date(2024, 2, 29))


def test_texts_dates_and_decimal_years_mixed_per_point():
    t = koravin.Transformer("ITRF2020", "D96-17")
    x, y, z = (np.full(4, c) for c in ITRF)
    mixed = [MOMENTS[0], datetime.datetime(2021, 7, 15, 3, 4, 5, 250000),
             datetime.datetime(1999, 12, 31, 23, 59, 59), datetime.date(2024, 2, 29)]
    by_mixed = t.transform(x, y, z, epoch=mixed)
    by_text = t.transform(x, y, z, epoch=np.array(MOMENTS))
    by_year = t.transform(x, y, z, epoch=expected_epochs())
    for a, b, c in zip(by_mixed, by_text, by_year):
        assert np.array_equal(a, c) and np.array_equal(b, c)


def test_pandas_timestamps_and_series():
    pd = pytest.importorskip("pandas", reason="python3-pandas is not installed; the pandas "
                                              "cases are skipped")
    t = koravin.Transformer("ITRF2020", "D96-17")
    x, y, z = (pd.Series(np.full(3, c)) for c in ITRF)
    naive = pd.Series(pd.to_datetime(MOMENTS[:3]))
    aware = naive.dt.tz_localize("UTC").dt.tz_convert("Europe/Ljubljana")
    wanted = t.transform(x, y, z, epoch=expected_epochs()[:3])
    for epoch in (naive, aware, pd.DatetimeIndex(naive)):
        got = t.transform(x, y, z, epoch=epoch)
        assert all(np.array_equal(a, b) for a, b in zip(got, wanted))
    assert koravin.epoch_of(pd.Timestamp(MOMENTS[0])) == expected_epochs()[0]
    frame = pd.DataFrame({"x": x, "y": y, "z": z})
    frame.loc[1, "y"] = np.nan  # a missing value of a table
    e, n, h, status = koravin.Transformer("ITRF2020", "D96-17", 2024.5, "tm").transform(
        frame.x, frame.y, frame.z, return_status=True)
    assert np.isnan(e[1]) and np.isfinite(e[[0, 2]]).all() and status[1] == S.NOT_A_NUMBER


def test_version_is_the_command_lines():
    assert isinstance(koravin.__version__, str) and koravin.__version__.count(".") >= 2
    program = os.environ.get("KORAVIN_CLI")
    if program:
        done = subprocess.run([program, "--version"], capture_output=True, text=True)
        assert done.stdout.split()[-1] == koravin.__version__


def test_the_geographic_order_is_said_at_the_top():
    pyi = pathlib.Path(koravin.__file__).with_suffix(".pyi").read_text()
    for text in (koravin.__doc__, pyi):
        top = text.split("\n\n")[:2]
        assert any("latitude, longitude" in part for part in top)


def test_a_missing_or_unreadable_input_raises_what_open_raises(tmp_path):
    with pytest.raises(FileNotFoundError):
        koravin.transform_file(tmp_path / "none.csv", date="2021-06-01")
    locked = tmp_path / "locked.csv"
    locked.write_text("1;4292609.797;1113638.982;4569215.417\n")
    locked.chmod(0)
    try:
        if os.access(locked, os.R_OK):
            pytest.skip("the tests run with rights that read any file (root)")
        with pytest.raises(PermissionError):
            koravin.transform_file(locked, date="2021-06-01")
    finally:
        locked.chmod(0o600)
    with pytest.raises(koravin.Error):  # a refusal of the run itself
        koravin.transform_file(tmp_path, date="2021-06-01")


@pytest.mark.parametrize("code, name, form", [
    ("EPSG:4919", "ITRF2000", None), ("EPSG:4896", "ITRF2005", None),
    ("EPSG:5332", "ITRF2008", None), ("epsg:7789", "ITRF2014", None),
    (9988, "ITRF2020", None), ("EPSG:7930", "D17", None), ("EPSG:3794", "D96-17", "tm"),
])
def test_frames_by_epsg_code(code, name, form):
    # Each code checked with projinfo: the geocentric CRS of the frame (D17 holds ETRF2000
    # coordinates) and D96/TM (Slovenia 1996 / Slovene National Grid).
    other = "D96-17" if name.startswith("ITRF") else "ITRF2020"
    by_code = koravin.Transformer(code, other, 2021.5)
    assert by_code.source == name and by_code.etrs_coordinates is None
    assert (by_code.from_coordinates or None) == form
    by_name = koravin.Transformer(name, other, 2021.5, form)
    point = (500000.0, 100000.0, 300.0) if form else (ITRF if name.startswith("ITRF") else D96)
    assert by_code.transform(*point) == by_name.transform(*point)
    back = koravin.Transformer(other, code, 2021.5)
    assert back.target == name and back.to_coordinates == form
