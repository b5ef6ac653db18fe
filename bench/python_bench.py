"""The Python module on 1,000,000 points in numpy arrays against pyproj in the same process.

Every chain of KORAVIN (ETRS89 -> ITRS and back, D96-17 and D17 with each ITRS realization,
the domain and velocity checks included), with velocities and without (points at rest in
ETRF2000: from ITRS the iterated inverse), in place and into new output arrays, against
pyproj doing one step of such a chain, the 14-parameter Helmert ITRF2020 -> ITRF2014 at the
points' epoch, on the same arrays (pyproj's inplace=True against KORAVIN's in place, new
arrays against new arrays). Each KORAVIN call and a pyproj call alternate
KORAVIN_BENCH_RUNS times (default 7), so a load that comes and goes meets both; each cell
gives KORAVIN's median time and the ratio of the two medians (targets: in place <= 0.5,
new arrays <= 0.8). KORAVIN_BENCH_CHAINS=ITRF2020 keeps only the chains whose name holds
that text. pyproj (python3-pyproj) is needed here only.

    PYTHONPATH=<build>/python python3 bench/python_bench.py [POINTS]
"""

import os
import statistics
import sys
import time

import numpy as np
from pyproj import Transformer as ProjTransformer

import koravin

points = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
runs = int(os.environ.get("KORAVIN_BENCH_RUNS", "7"))
only = os.environ.get("KORAVIN_BENCH_CHAINS", "")
epoch = 2024.0
targets = {"in place": 0.5, "new arrays": 0.8}

# Points over Slovenia and its neighbours (m) with velocities of the Eurasian plate (m/yr),
# spread a little; a fixed seed, so every run has the same arrays. They serve as the input
# of either side: all of them lie inside the domain.
rng = np.random.default_rng(31)
lat = np.radians(rng.uniform(45.4, 46.9, points))
lon = np.radians(rng.uniform(13.4, 16.6, points))
h = rng.uniform(0.0, 2500.0, points)
a, e2 = 6378137.0, 0.00669438002290
n = a / np.sqrt(1.0 - e2 * np.sin(lat) ** 2)
x = (n + h) * np.cos(lat) * np.cos(lon)
y = (n + h) * np.cos(lat) * np.sin(lon)
z = (n * (1.0 - e2) + h) * np.sin(lat)
vx = rng.normal(-0.0150, 0.001, points)
vy = rng.normal(0.0175, 0.001, points)
vz = rng.normal(0.0105, 0.001, points)
t = np.full(points, epoch)

# ITRF2020 -> ITRF2014 as the IERS gives it (position vector convention, t0 = 2015.0).
step = ProjTransformer.from_pipeline(
    "+proj=helmert +x=-0.0014 +y=-0.0009 +z=0.0014 +s=-0.00042 +dy=-0.0001 +dz=0.0002 "
    "+t_epoch=2015.0 +convention=position_vector")

# In place: each run starts from the same values, put back outside the timing.
work = [c.copy() for c in (x, y, z, vx, vy, vz)]
proj_work = [c.copy() for c in (x, y, z, t)]


def reset():
    for target, source in zip(work + proj_work, (x, y, z, vx, vy, vz, x, y, z, t)):
        target[:] = source


def calls(transformer, velocities, inplace):
    """KORAVIN's call and pyproj's of one cell."""
    count = 6 if velocities else 3
    if inplace:
        return (lambda: transformer.transform(*work[:count], inplace=True),
                lambda: step.transform(*proj_work, inplace=True))
    given = (x, y, z, vx, vy, vz)[:count]
    return (lambda: transformer.transform(*given),
            lambda: step.transform(x, y, z, t))


def medians(ours, theirs):
    """The medians of KORAVIN's and pyproj's times, the two calls alternating."""
    mine, proj = [], []
    for _ in range(runs):
        for call, times in ((ours, mine), (theirs, proj)):
            reset()
            start = time.perf_counter()
            call()
            times.append(time.perf_counter() - start)
    return statistics.median(mine), statistics.median(proj)


# Both ways round the bits hold: D96-17 -> ITRF2020 -> D96-17 within a micrometre.
forward = koravin.Transformer("ITRF2020", "D96-17", epoch=epoch)
backward = koravin.Transformer("D96-17", "ITRF2020", epoch=epoch)
for given in ((x, y, z, vx, vy, vz), (x, y, z)):
    back = forward.transform(*backward.transform(*given, errcheck=True), errcheck=True)
    assert max(np.abs(b - g).max() for b, g in zip(back[:3], given[:3])) < 1e-6

chains = [(source, target)
          for etrs in ("D96-17", "D17")
          for itrs in ("ITRF2000", "ITRF2005", "ITRF2008", "ITRF2014", "ITRF2020")
          for source, target in ((etrs, itrs), (itrs, etrs))]
chains = [c for c in chains if only in f"{c[0]} -> {c[1]}"]
cells = [(velocities, inplace) for velocities in (True, False) for inplace in (True, False)]

print(f"| Python, {points:,} points | with velocities, in place | with velocities, "
      f"new arrays | at rest in ETRF2000, in place | at rest in ETRF2000, new arrays |")
print("|---|---|---|---|---|")
proj_times = {True: [], False: []}
missed = []
for source, target in chains:
    transformer = koravin.Transformer(source, target, epoch=epoch)
    row = f"| {source} → {target} |"
    for velocities, inplace in cells:
        ours, proj = medians(*calls(transformer, velocities, inplace))
        proj_times[inplace].append(proj)
        ratio = ours / proj
        kind = "in place" if inplace else "new arrays"
        if ratio > targets[kind]:
            missed.append(f"{source} -> {target}, {'with' if velocities else 'without'} "
                          f"velocities, {kind}: {ratio:.2f}")
        row += f" {ours:.3f} s ({ratio:.2f}×) |"
    print(row, flush=True)
print(f"\npyproj, one Helmert step (ITRF2020 -> ITRF2014) on the same arrays, median of its "
      f"runs above: in place {statistics.median(proj_times[True]):.3f} s, new arrays "
      f"{statistics.median(proj_times[False]):.3f} s; median of {runs} runs each, the two "
      f"programs alternating; targets <= {targets['in place']}x in place, "
      f"<= {targets['new arrays']}x into new arrays")
print("missed: " + "; ".join(missed) if missed else "every target met")
