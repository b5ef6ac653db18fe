"""The chain's derivative and covariances: against central differences of ``transform``."""

import itertools
import pathlib

import numpy as np
import pytest

import koravin

ITRS = ["ITRF2000", "ITRF2005", "ITRF2008", "ITRF2014", "ITRF2020"]
# Forms of the ETRS89 side: (coordinates, height, D96-17 only)
FORMS = [("xyz", None), ("geographic", None), ("geographic", "svs2010"), ("tm", None),
         ("tm", "svs2010")]
# Near the middle of one of the quasi-geoid's cells, so that the differences' steps stay in it.
LATITUDE, LONGITUDE, HEIGHT = 46.0 + 0.5 / 120, 14.5 + 0.5 * 0.0125, 350.0
VELOCITY = (-0.0155, 0.0177, 0.0102)


def point_in(t_to_form, form):
    """The point in the form of a side (via the conversion from D96-17 geographic)."""
    coordinates, height = form
    if coordinates == "geographic" and height is None:
        return np.array([LATITUDE, LONGITUDE, HEIGHT])
    convert = koravin.Transformer("D96-17", t_to_form, from_coordinates="geographic",
                                  to_coordinates=coordinates, to_height=height)
    return np.array(convert.transform(LATITUDE, LONGITUDE, HEIGHT))


def steps_for(form):
    coordinates = form[0]
    return {"geographic": (1e-6, 1e-6, 0.1)}.get(coordinates, (0.1, 0.1, 0.1))


def numeric_jacobian(t, point, steps, epoch=None):
    size = len(point)
    numeric = np.empty((size, size))
    for j in range(size):
        up, down = point.copy(), point.copy()
        up[j] += steps[j]
        down[j] -= steps[j]
        plus = np.array(t.transform(*up, epoch=epoch))
        minus = np.array(t.transform(*down, epoch=epoch))
        numeric[:, j] = (plus - minus) / (2 * steps[j])
    return numeric


def assert_close(jacobian, numeric):
    # Relative to each row's size: rows are in different units (degrees, metres, m/yr).
    scale = np.abs(numeric).max(axis=1, keepdims=True)
    assert np.all(np.abs(jacobian - numeric) <= 1e-7 * scale + 1e-6 * np.abs(numeric)), (
        jacobian - numeric)


def cases():
    for itrs, etrs, form, forward, velocities in itertools.product(
            ITRS, ["D96-17", "D17"], FORMS, [True, False], [False, True]):
        if etrs == "D17" and (form[0] == "tm" or form[1]):
            continue
        if itrs not in ("ITRF2014", "ITRF2020") and (form[0] != "xyz" or velocities):
            continue  # every chain in X, Y, Z; the forms with two of them
        yield itrs, etrs, form, forward, velocities


@pytest.mark.parametrize("itrs, etrs, form, forward, velocities", list(cases()))
def test_the_jacobian_is_the_derivative_of_transform(itrs, etrs, form, forward, velocities):
    # Fault: a step of the chain, the projection or the quasi-geoid's gradient left out of J.
    coordinates, height = form
    etrs_point = point_in(etrs, form)
    t_etrs_to_itrs = koravin.Transformer(etrs, itrs, 2023.25, coordinates, height)
    itrs_point = np.array(t_etrs_to_itrs.transform(*etrs_point))
    if forward:
        t, point, steps = t_etrs_to_itrs, etrs_point, steps_for(form)
    else:
        t = koravin.Transformer(itrs, etrs, 2023.25, coordinates, height)
        point, steps = itrs_point, (0.1, 0.1, 0.1)
    if velocities:
        point = np.concatenate([point, VELOCITY])
        steps = steps + (1e-3, 1e-3, 1e-3)
    jacobian = t.jacobian(*point)
    assert jacobian.shape == (len(point), len(point))
    assert_close(jacobian, numeric_jacobian(t, point, steps))


@pytest.mark.parametrize("source, target, from_form, to_form", [
    ("D17", "D96-17", ("xyz", None), ("tm", "svs2010")),
    ("D96-17", "D17", ("tm", "svs2010"), ("geographic", None)),
    ("D96-17", "D96-17", ("geographic", "svs2010"), ("tm", None)),
    ("D96-17", "D96-17", ("xyz", None), ("geographic", "svs2010")),
])
def test_the_jacobian_of_a_conversion(source, target, from_form, to_form):
    t = koravin.Transformer(source, target, from_coordinates=from_form[0],
                            from_height=from_form[1], to_coordinates=to_form[0],
                            to_height=to_form[1])
    point = point_in(source, from_form)
    assert_close(t.jacobian(*point), numeric_jacobian(t, point, steps_for(from_form)))
    with_velocity = np.concatenate([point, VELOCITY])
    full = t.jacobian(*with_velocity)
    assert np.array_equal(full[3:, 3:], np.eye(3)) and not full[3:, :3].any()


def test_per_point_epochs_arrays_and_points_not_transformed():
    t = koravin.Transformer("ITRF2020", "D96-17", etrs_coordinates="tm", etrs_height="svs2010")
    itrs = np.array(koravin.Transformer("D96-17", "ITRF2020", 2023.25, "geographic").transform(
        LATITUDE, LONGITUDE, HEIGHT))
    x, y, z = (np.array([c, c, c]) for c in itrs)
    y[2] = np.nan
    epochs = [2023.25, 2010.0, 2023.25]
    jacobians = t.jacobian(x, y, z, epoch=epochs)
    assert jacobians.shape == (3, 3, 3) and np.isnan(jacobians[2]).all()
    assert np.array_equal(jacobians[0], t.jacobian(*itrs, epoch=2023.25))
    assert np.array_equal(jacobians[1], t.jacobian(*itrs, epoch=2010.0))
    with pytest.raises(koravin.Error, match=r"index 2 \(not a number\)"):
        t.jacobian(x, y, z, epoch=epochs, errcheck=True)


def test_a_covariance_becomes_sigmas_of_e_n_and_h():
    # An ITRF2020 position with its 3 x 3 covariance into D96/TM e, n and SVS2010 H.
    t = koravin.Transformer("ITRF2020", "D96-17", 2024.5, "tm", "svs2010")
    itrs = np.array(koravin.Transformer("D96-17", "ITRF2020", 2024.5, "geographic").transform(
        LATITUDE, LONGITUDE, HEIGHT))
    cov = np.array([[4e-6, 1e-6, 2e-6], [1e-6, 2e-6, 5e-7], [2e-6, 5e-7, 5e-6]])
    out = t.transform_covariance(cov, *itrs)
    j = t.jacobian(*itrs)
    assert np.allclose(out, j @ cov @ j.T, rtol=1e-14, atol=0)
    assert np.allclose(out, out.T, rtol=1e-12, atol=1e-20)
    # The total variance is kept (a rotation, scaled by the projection's k, about 0.9999).
    assert abs(np.trace(out) / np.trace(cov) - 1) < 1e-3
    several = t.transform_covariance(np.stack([cov, 2 * cov]), *(np.array([c, c]) for c in itrs))
    assert np.allclose(several[1], 2 * out, rtol=1e-14)
    with pytest.raises(koravin.Error, match=r"cov has the shape \(6, 6\)"):
        t.transform_covariance(np.eye(6), *itrs)


def sinex_block(path, first, count):
    """Values of SOLUTION/ESTIMATE and the full symmetric block of SOLUTION/MATRIX_ESTIMATE L
    COVA for the parameters first .. first + count - 1 (numbered from 1)."""
    values, matrix, section = {}, {}, None
    for line in path.read_text().splitlines():
        if line.startswith("+") or line.startswith("-"):
            section = line[1:].split()[0] if line.startswith("+") else None
            continue
        if line.startswith("*") or section is None:
            continue
        words = line.split()
        if section == "SOLUTION/ESTIMATE":
            values[int(words[0])] = float(words[8])
        elif section == "SOLUTION/MATRIX_ESTIMATE":
            row, column = int(words[0]), int(words[1])
            for k, word in enumerate(words[2:]):
                matrix[(row, column + k)] = float(word)
    indices = range(first, first + count)
    block = np.array([[matrix.get((max(i, j), min(i, j)), 0.0) for j in indices]
                      for i in indices])
    return np.array([values[i] for i in indices]), block


def test_the_covariance_is_the_sinex_runs(data, tmp_path):
    # The SINEX run carries its matrix through the same chain: for one station, its output
    # block is transform_covariance of its input block (the station at its own epoch,
    # 15:001:00000, with its velocities).
    source = tmp_path / "EPN_STYLE.SNX"
    source.write_bytes((data / "sinex" / "EPN_STYLE.SNX").read_bytes())
    run = koravin.transform_file(source, "ITRF2020", "D96-17", date="2021-07-01",
                                 velocities="file")
    output = next(p for p in map(pathlib.Path, run.outputs) if p.suffix == ".SNX")
    values, cov = sinex_block(source, 1, 6)
    expected_values, expected = sinex_block(output, 1, 6)
    t = koravin.Transformer("ITRF2020", "D96-17", 2015.0)
    assert np.allclose(t.transform(*values), expected_values, rtol=0, atol=1e-7)
    carried = t.transform_covariance(cov, *values)
    assert np.allclose(carried, expected, rtol=1e-12, atol=1e-22)
