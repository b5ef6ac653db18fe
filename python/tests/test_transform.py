"""Transformer.transform: the command line's numbers, per-point epochs, outside points,
arrays of any kind, errors and the GIL."""

import datetime

import numpy as np
import pytest

import koravin
from conftest import interrupt, read_table, runs_without_the_gil

DATE = "2021-07-01"


def number(text):
    return float(text.replace(",", "."))


def written_like(value, text):
    """`value` with as many decimals as `text` (decimal point or comma) has."""
    mark = "," if "," in text else "."
    decimals = len(text) - text.index(mark) - 1 if mark in text else 0
    return f"{value:.{decimals}f}".replace(".", mark)


# (input, separator, first word of x, velocities, CLI options, Transformer arguments)
CASES = {
    "xyz D96-17 to ITRF2020": (
        "../../examples/tocke.xyz", None, 0, False,
        ["--from", "D96-17", "--to", "ITRF2020"], ("D96-17", "ITRF2020")),
    "xyz D17 to ITRF2005": (
        "../../examples/tocke.xyz", None, 0, False,
        ["--from", "D17", "--to", "ITRF2005"], ("D17", "ITRF2005")),
    "xyz ITRF2014 to D96-17 zero velocities (iterated)": (
        "forms/itrs.xyz", None, 0, False,
        ["--from", "ITRF2014", "--to", "D96-17"], ("ITRF2014", "D96-17")),
    "xyz ITRF2008 to D96-17 geographic": (
        "forms/itrs.xyz", None, 0, False,
        ["--from", "ITRF2008", "--to", "D96-17", "--etrs-coordinates", "geographic"],
        ("ITRF2008", "D96-17", "geographic")),
    "xyz ITRF2014 to D96-17 tm svs2010": (
        "forms/itrs.xyz", None, 0, False,
        ["--from", "ITRF2014", "--to", "D96-17", "--etrs-coordinates", "tm", "--etrs-height",
         "svs2010"], ("ITRF2014", "D96-17", "tm", "svs2010")),
    "csv D96-17 to ITRF2014 velocities": (
        "csv/velocities.csv", ";", 1, True,
        ["--from", "D96-17", "--to", "ITRF2014", "--velocities", "file"], ("D96-17", "ITRF2014")),
    "csv ITRF2014 to D96-17 tm velocities": (
        "forms/itrs.csv", ";", 1, True,
        ["--from", "ITRF2014", "--to", "D96-17", "--velocities", "file", "--etrs-coordinates",
         "tm"], ("ITRF2014", "D96-17", "tm")),
    "txt D96-17 tm svs2010 to ITRF2020": (
        "../../examples/tocke_tm.txt", None, 1, False,
        ["--from", "D96-17", "--to", "ITRF2020", "--etrs-coordinates", "tm", "--etrs-height",
         "svs2010"], ("D96-17", "ITRF2020", "tm", "svs2010")),
    "csv D17 geographic to ITRF2014": (
        "forms/geo.csv", ",", 1, False,
        ["--from", "D17", "--to", "ITRF2014", "--etrs-coordinates", "geographic"],
        ("D17", "ITRF2014", "geographic")),
}


def points_of(rows, first, velocities):
    """The rows that hold numbers where the points stand, and those numbers by column."""
    count = 6 if velocities else 3
    kept, columns = [], [[] for _ in range(count)]
    for index, words in enumerate(rows):
        try:
            values = [number(w) for w in words[first:first + count]]
        except (ValueError, IndexError):
            continue
        if len(values) != count:
            continue
        kept.append(index)
        for column, value in zip(columns, values):
            column.append(value)
    return kept, [np.array(c) for c in columns]


@pytest.mark.parametrize("case", CASES.values(), ids=CASES.keys())
def test_results_equal_the_command_lines_output_to_the_last_digit(case, data, cli):
    # Fault: another chain, order of operations or epoch than the command line's.
    path, separator, first, velocities, options, arguments = case
    source = (data / path).resolve()
    folder = cli(*options, "--date", DATE, "--time", "12:00", source)
    suffix = "_" + arguments[1]
    if len(arguments) > 2 and arguments[1].startswith("D"):
        suffix += {"geographic": "_GEO", "tm": "_TM"}[arguments[2]]
        suffix += "_SVS2010" if arguments[3:] == ("svs2010",) else ""
    output = folder / (source.stem + suffix + source.suffix)
    rows = read_table(source, separator)
    written = read_table(output, separator)
    kept, columns = points_of(rows, first, velocities)
    assert kept
    transformer = koravin.Transformer(*arguments[:2], epoch=DATE + "T12:00:00",
                                      etrs_coordinates=(arguments[2:] or ("xyz",))[0],
                                      etrs_height=(arguments[3:] or ("ellipsoidal",))[0])
    results = transformer.transform(*columns)
    # A point that is not transformed is copied as read where the two sides have one form,
    # and left out of the output where they differ: then the written points are the
    # transformed ones, in order.
    one_form = arguments[2:3] in ((), ("xyz",))
    transformed = [k for k in range(len(kept)) if not np.isnan(results[0][k])]
    if one_form:
        rows_of = {k: kept[k] for k in transformed}
    else:
        written_points, _ = points_of(written, first, velocities)
        assert len(written_points) == len(transformed)
        rows_of = dict(zip(transformed, written_points))
    compared = 0
    for k in transformed:
        index = rows_of[k]
        words = written[index][first:first + len(results)]
        assert [written_like(r[k], w) for r, w in zip(results, words)] == words, index + 1
        compared += 1
    assert compared


@pytest.mark.parametrize("source_frame, forms, suffix", [
    ("D96-17", dict(to_coordinates="tm", to_height="svs2010"), "_D96-17_TM_SVS2010"),
    ("D17", dict(to_coordinates="geographic"), "_D96-17_GEO"),
])
def test_conversions_equal_the_command_lines_output_to_the_last_digit(
        source_frame, forms, suffix, data, cli):
    # Fault: a conversion on the ETRS89 side taking another way than the command line's.
    source = (data / "forms/etrs.xyz").resolve()
    options = [f"--{name.replace('_', '-')}={value}" for name, value in forms.items()]
    folder = cli("--from", source_frame, "--to", "D96-17", *options, source)
    written = read_table(folder / (source.stem + suffix + source.suffix))
    _, columns = points_of(read_table(source), 0, False)
    results = koravin.Transformer(source_frame, "D96-17", **forms).transform(*columns)
    done = [k for k in range(len(columns[0])) if not np.isnan(results[0][k])]
    assert len(done) == len(written) > 0  # the others are left out of the output
    for k, words in zip(done, written):
        assert [written_like(r[k], w) for r, w in zip(results, words)] == words


def test_per_point_epochs_equal_one_epoch_transformations():
    # Fault: a per-point epoch not reaching its own point.
    t = koravin.Transformer("ITRF2020", "D96-17")
    epochs = np.array([2000.5, 2016.75, 2024.25, 2030.0])
    x = np.full(4, 4292612.9106)
    y = np.full(4, 1113638.8614)
    z = np.full(4, 4569213.5490)
    v = [np.full(4, -0.0151), np.full(4, 0.0179), np.full(4, 0.0107)]
    together = t.transform(x, y, z, *v, epoch=epochs)
    for i, epoch in enumerate(epochs):
        alone = koravin.Transformer("ITRF2020", "D96-17", epoch=epoch).transform(
            x[i], y[i], z[i], v[0][i], v[1][i], v[2][i])
        assert [r[i] for r in together] == list(alone)
    assert together[0][0] != together[0][3]


def test_epochs_as_decimal_year_datetime_and_text_agree():
    when = datetime.datetime(2024, 3, 1, 6, 30, 15)
    assert koravin.epoch_of(when) == koravin.epoch_of("2024-03-01T06:30:15") \
        == koravin.epoch_of("2024-03-01T07:30:15+01:00")
    assert koravin.epoch_of("2024-03-01") == koravin.epoch_of(datetime.date(2024, 3, 1))
    assert koravin.epoch_of(2024.5) == 2024.5
    assert koravin.epoch_of("2024-01-01T00:00:00") == 2024.0


@pytest.mark.parametrize("epoch", [1e300, 1e20, 1.7e9, 60000.5, 1000.0, 10**400, -2021.5,
                                   1582.78, 10000.0])
def test_an_epoch_outside_the_calendar_raises(epoch):
    # Fault: a Unix time, an MJD or a year before the calendar taken as a decimal year,
    # giving NaN or positions kilometres off without a word.
    with pytest.raises(koravin.Error, match="epoch"):
        koravin.Transformer("ITRF2020", "D96-17", epoch=epoch)
    with pytest.raises(koravin.Error, match="epoch"):
        T.transform(4292609.797, 1113638.982, 4569215.417, epoch=epoch)
    with pytest.raises(koravin.Error, match="epoch"):
        koravin.epoch_of(epoch)
    assert koravin.epoch_of("1582-10-15T00:00:00") == 1582.786301369863
    assert koravin.epoch_of(1582.786301369863) == 1582.786301369863


@pytest.mark.parametrize("form", ["xyz", "geographic"])
def test_a_point_whose_epoch_is_outside_the_calendar_is_not_transformed(form):
    # Fault: a per-point epoch outside the calendar transformed anyway (NaN or a position
    # far off passed on as a number), or its point's reason lost.
    t = koravin.Transformer("ITRF2020", "D96-17", etrs_coordinates=form)
    x, y, z = np.full(4, 4292612.9106), np.full(4, 1113638.8614), np.full(4, 4569213.5490)
    out = t.transform(x, y, z, epoch=[2021.5, 1.7e9, 60000.5, 1000.0])
    assert all(np.isfinite(a[0]) and np.isnan(a[1:]).all() for a in out)
    with pytest.raises(koravin.Error, match=r"3 of 4 .*index 1 \(epoch outside the calendar"):
        t.transform(x, y, z, epoch=[2021.5, 1.7e9, 60000.5, 1000.0], errcheck=True)


def test_outside_points_are_nan_and_errcheck_raises():
    # Fault: a point outside the domain (or with a velocity beyond 1 m/yr) passed on as a number.
    t = koravin.Transformer("D96-17", "ITRF2014", epoch=2021.5)
    x = [4292609.797, 0.0, 4292609.797]
    y = [1113638.982, 0.0, 1113638.982]
    z = [4569215.417, 0.0, 4569215.417]
    out = t.transform(x, y, z, [0, 0, 2.0], [0, 0, 0], [0, 0, 0])
    assert all(np.isfinite(a[0]) for a in out)
    assert all(np.isnan(a[1]) and np.isnan(a[2]) for a in out)
    with pytest.raises(koravin.Error, match="2 of 3 points.*index 1 .position outside"):
        t.transform(x, y, z, [0, 0, 2.0], [0, 0, 0], [0, 0, 0], errcheck=True)
    assert np.isfinite(t.transform(x[:1], y[:1], z[:1], errcheck=True)[0]).all()


def test_any_real_dtype_stride_and_shape_give_the_same_numbers():
    # Fault: a strided or float32 array read as if it were contiguous float64.
    t = koravin.Transformer("D96-17", "ITRF2014", epoch=2021.5)
    base = np.array([[4292609.797, 1113638.982, 4569215.417],
                     [4346523.730, 1061963.898, 4530264.157]])
    expected = t.transform(base[:, 0].copy(), base[:, 1].copy(), base[:, 2].copy())
    strided = t.transform(base[:, 0], base[:, 1], base[:, 2])  # columns: stride 24 bytes
    as_lists = t.transform(*(list(base[:, i]) for i in range(3)))
    for a, b, c in zip(expected, strided, as_lists):
        assert a.dtype == np.float64 and np.array_equal(a, b) and np.array_equal(a, c)
    grid = t.transform(*(np.tile(base[:, i], (3, 1)) for i in range(3)))
    assert grid[0].shape == (3, 2) and np.array_equal(grid[0][2], expected[0])
    low = t.transform(*(base[:, i].astype(np.float32) for i in range(3)))
    wanted = t.transform(*(base[:, i].astype(np.float32).astype(np.float64) for i in range(3)))
    assert np.array_equal(low[0], wanted[0])
    scalar = t.transform(4292609.797, 1113638.982, 4569215.417)
    assert isinstance(scalar[0], float) and scalar[0] == expected[0][0]


def test_inplace_writes_into_the_arrays_given():
    t = koravin.Transformer("D96-17", "ITRF2014", epoch=2021.5)
    x, y, z = np.array([4292609.797]), np.array([1113638.982]), np.array([4569215.417])
    expected = t.transform(x, y, z)
    assert x[0] == 4292609.797  # not in place: the input is left as it was
    returned = t.transform(x, y, z, inplace=True)
    assert returned[0] is x and x[0] == expected[0][0] and z[0] == expected[2][0]


@pytest.mark.parametrize("call, message", [
    (lambda: koravin.Transformer("ITRF2099", "D96-17", 2020), "unknown frame 'ITRF2099'"),
    (lambda: koravin.Transformer("ITRF2014", "ITRF2020", 2020), "one frame must be D96-17"),
    (lambda: koravin.Transformer("D17", "ITRF2020", 2020, "tm"), "belong to D96-17"),
    (lambda: koravin.Transformer("D96-17", "ITRF2020", 2020, "xyz", "svs2010"), "not xyz"),
    (lambda: koravin.Transformer("D96-17", "ITRF2020", 2020, "utm"), "etrs_coordinates takes"),
    (lambda: koravin.Transformer("D96-17", "ITRF2020", "2021-02-29"), "no such UTC time"),
    (lambda: koravin.Transformer("D96-17", "ITRF2020", "yesterday"), "not an ISO date"),
    (lambda: koravin.Transformer("D96-17", "ITRF2020").transform(1, 2, 3), "no epoch"),
    (lambda: koravin.Transformer("D17", "D96-17", 2020), "no epoch with ETRS89 on both"),
    (lambda: koravin.Transformer("D17", "D96-17").transform(1, 2, 3, epoch=2020),
     "no epochs with ETRS89 on both"),
    (lambda: koravin.Transformer("D96-17", "D96-17"), "nothing to convert"),
    (lambda: koravin.Transformer("D17", "D96-17", etrs_coordinates="tm"),
     "etrs_coordinates names the ETRS89 side"),
    (lambda: koravin.Transformer("D96-17", "ITRF2020", 2020, "tm", from_coordinates="tm"),
     "etrs_coordinates and from_coordinates both"),
    (lambda: koravin.Transformer("ITRF2020", "D96-17", 2020, from_coordinates="tm"),
     "has X, Y, Z only"),
    (lambda: koravin.Transformer("D17", "D96-17", to_height="height"), "to_height takes"),
    (lambda: T.transform([1, 2], [1, 2], [1]), r"z has the shape \(1,\)"),
    (lambda: T.transform(np.zeros((2, 2)), np.zeros(4), np.zeros(4)), "y has the shape"),
    (lambda: T.transform([1.0], [1.0], [1.0], epoch=np.datetime64("NaT")), "NaT"),
    (lambda: koravin.Transformer("EPSG:4326", "D96-17"), "EPSG:4326 names no frame"),
    (lambda: koravin.Transformer("ITRF2020", "EPSG:3794", 2020, "geographic"),
     "EPSG:3794 is D96/TM"),
    (lambda: T.transform(["a"], ["b"], ["c"]), "x must hold real numbers"),
    (lambda: T.transform([1], [1], [1], vx=[0]), "all three velocities"),
    (lambda: T.transform([1], [1], [1], epoch=[2020, 2021]), "epoch has the shape"),
    (lambda: T.transform(np.zeros(1, np.float32), np.zeros(1), np.zeros(1), inplace=True),
     "inplace=True needs x"),
    # A strided view would be read through a copy and the results lost in it.
    (lambda: T.transform(*(np.zeros((2, 3))[:, i] for i in range(3)), inplace=True),
     "inplace=True needs x as a writable float64 C-contiguous"),
])
def test_unusable_arguments_raise_error_with_a_clear_text(call, message):
    with pytest.raises(koravin.Error, match=message) as raised:
        call()
    assert isinstance(raised.value, ValueError)


T = koravin.Transformer("D96-17", "ITRF2014", epoch=2021.5)


def test_the_gil_is_released_while_points_are_transformed():
    # Fault: the computation holding the GIL, so that no other thread runs meanwhile.
    n = 400_000
    x, y, z = np.full(n, 4292609.797), np.full(n, 1113638.982), np.full(n, 4569215.417)
    assert runs_without_the_gil(
        lambda: T._core.transform_arrays(x, y, z, None, None, None, None, [x, y, z]))


def test_ctrl_c_ends_a_transformation_between_blocks():
    # Fault: the signal heard only once every point is transformed (seconds later for
    # millions of points). The points in place show how far the transformation came.
    t = koravin.Transformer("ITRF2014", "D96-17", epoch=2021.5, etrs_coordinates="tm")
    n = 16 * 65536  # the signal comes long before the last block, however busy the machine
    x, y, z = np.full(n, 4292612.9106), np.full(n, 1113638.8614), np.full(n, 4569213.5490)
    interrupt(lambda: t.transform(x, y, z, inplace=True), lambda: x[0] != 4292612.9106)
    assert x[-1] == 4292612.9106
