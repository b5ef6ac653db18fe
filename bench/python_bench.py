"""The Python module on 1,000,000 points in numpy arrays against pyproj in the same process.

KORAVIN's whole chain ITRF2020 -> D96-17 with velocities (the propagation to the reference
epoch, ITRF2020 -> ITRF2000 -> ETRF2000, D17 -> D96-17), and back, against pyproj doing one
step of that chain, the 14-parameter Helmert ITRF2020 -> ITRF2014 at the points' epoch, on the
same arrays, each into new output arrays and in place (pyproj's inplace=True, KORAVIN's).
Each is run KORAVIN_BENCH_RUNS times (default 7); the medians are printed as Markdown
rows with the ratio (target <= 0.5). pyproj (python3-pyproj) is needed here only.

    PYTHONPATH=<build>/python python3 bench/python_bench.py [POINTS]
"""

import statistics
import sys
import time
import os

import numpy as np
from pyproj import Transformer as ProjTransformer

import koravin

points = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
runs = int(os.environ.get("KORAVIN_BENCH_RUNS", "7"))
epoch = 2024.0

# Points over Slovenia and its neighbours (ITRF2020, m) with velocities of the Eurasian
# plate (m/yr), spread a little; a fixed seed, so every run has the same arrays.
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


def median_seconds(call, reset=lambda: None):
    times = []
    for _ in range(runs):
        reset()
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


forward = koravin.Transformer("ITRF2020", "D96-17", epoch=epoch)
backward = koravin.Transformer("D96-17", "ITRF2020", epoch=epoch)
d96 = forward.transform(x, y, z, vx, vy, vz, errcheck=True)
back = backward.transform(*d96, errcheck=True)
assert np.abs(back[0] - x).max() < 1e-6 and np.abs(back[5] - vz).max() < 1e-9

# ITRF2020 -> ITRF2014 as the IERS gives it (position vector convention, t0 = 2015.0).
step = ProjTransformer.from_pipeline(
    "+proj=helmert +x=-0.0014 +y=-0.0009 +z=0.0014 +s=-0.00042 +dy=-0.0001 +dz=0.0002 "
    "+t_epoch=2015.0 +convention=position_vector")

# In place: each run starts from the same values, put back outside the timing.
itrs = (x, y, z, vx, vy, vz)
work = [a.copy() for a in itrs]
work_t = t.copy()


def reset_from(arrays):
    def reset():
        for target, source in zip(work, arrays):
            target[:] = source
        work_t[:] = t
    return reset


pyproj_new = median_seconds(lambda: step.transform(x, y, z, t))
pyproj_inplace = median_seconds(lambda: step.transform(*work[:3], work_t, inplace=True),
                                reset_from(itrs))
rows = (
    ("ITRF2020 -> D96-17, new output arrays", pyproj_new,
     median_seconds(lambda: forward.transform(*itrs))),
    ("ITRF2020 -> D96-17, in place", pyproj_inplace,
     median_seconds(lambda: forward.transform(*work, inplace=True), reset_from(itrs))),
    ("D96-17 -> ITRF2020, new output arrays", pyproj_new,
     median_seconds(lambda: backward.transform(*d96))),
    ("D96-17 -> ITRF2020, in place", pyproj_inplace,
     median_seconds(lambda: backward.transform(*work, inplace=True), reset_from(d96))),
)

print(f"| Python, {points:,} points in numpy arrays | pyproj, one Helmert step "
      f"(ITRF2020 -> ITRF2014) | KORAVIN, whole chain with velocities | ratio (target <= 0.5) |")
print("|---|---|---|---|")
for label, proj_seconds, seconds in rows:
    print(f"| {label} | {proj_seconds:.3f} s | {seconds:.3f} s | {seconds / proj_seconds:.2f} |")
