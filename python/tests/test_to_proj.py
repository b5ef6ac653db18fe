"""Transformer.to_proj: the pipeline, run by PROJ's cct, gives the transformer's own numbers
(to 0.01 mm) in every form, at any epoch as the coordinate's fourth component."""

import math
import os
import shutil
import subprocess

import numpy as np
import pytest

import koravin

POINTS = (np.array([4292609.797, 4346523.730, 4230902.062]),
          np.array([1113638.982, 1061963.898, 1184872.264]),
          np.array([4569215.417, 4530264.157, 4608382.667]))


def metres(form, index, latitude):
    """The factor from a difference in column `index` of `form` to metres."""
    if form != "geographic" or index == 2:
        return 1.0
    return 111_320.0 * (math.cos(math.radians(latitude)) if index == 1 else 1.0)


def cct(pipeline, columns, epoch, data):
    text = "".join(f"{a!r} {b!r} {c!r} {epoch!r}\n" for a, b, c in zip(*columns))
    environment = dict(os.environ, PROJ_DATA=str(data / "geoid"), PROJ_LIB=str(data / "geoid"),
                       PROJ_NETWORK="OFF")
    done = subprocess.run(["cct", "-d", "12", *pipeline.split()], input=text, text=True,
                          capture_output=True, env=environment, check=True)
    return np.array([[float(v) for v in line.split()[:3]]
                     for line in done.stdout.splitlines()]).T


@pytest.mark.skipif(shutil.which("cct") is None, reason="cct (Debian's proj-bin) not installed")
@pytest.mark.parametrize("itrs", ["ITRF2000", "ITRF2014", "ITRF2020"])
@pytest.mark.parametrize("form,height", [("xyz", "ellipsoidal"), ("geographic", "svs2010"),
                                         ("tm", "svs2010")])
def test_cct_gives_the_transformers_numbers(data, itrs, form, height):
    for epoch in (2021.4972602739726, 2008.25):
        to_etrs = koravin.Transformer(itrs, "D96-17", epoch, form, height)
        etrs = to_etrs.transform(*POINTS)
        from_etrs = koravin.Transformer("D96-17", itrs, epoch, form, height)
        for transformer, given in ((to_etrs, POINTS), (from_etrs, etrs)):
            expected = transformer.transform(*given)
            actual = cct(transformer.to_proj(), given, epoch, data)
            output_form = "xyz" if transformer is from_etrs else form
            for i in range(3):
                scale = metres(output_form, i, 46.0)
                assert np.max(np.abs(actual[i] - expected[i])) * scale < 1e-5, (
                    transformer, epoch, i)


def test_the_pipeline_names_the_steps_in_order():
    pipeline = koravin.Transformer("D96-17", "ITRF2014", None, "tm", "svs2010").to_proj()
    assert pipeline.startswith("+proj=pipeline +step +inv +proj=tmerc +lat_0=0 +lon_0=15")
    steps = [step.split()[0:2] for step in pipeline.split("+step ")[1:]]
    assert [s[1] if s[0] == "+inv" else s[0] for s in steps] == [
        "+proj=tmerc", "+proj=vgridshift", "+proj=cart", "+proj=helmert", "+proj=helmert",
        "+proj=helmert"]
    assert "+grids=si_gurs_SLO-VRP2016-Koper.tif" in pipeline
    assert koravin.Transformer("D17", "D96-17").to_proj().count("+proj=helmert") == 1
