#!/usr/bin/env python3
"""koravin:transform_layer and koravin:transform_file run headless by qgis_process give what
koravin-cli gives for the same points and the same file.

  test_transform_layer.py QGIS_PROCESS KORAVIN_CLI LIBRARY PLUGIN_DIR SINEX WORK

Each case of LAYER_CASES writes a GeoPackage, runs koravin:transform_layer on it and koravin-cli
on the same numbers, and compares the layer with the command line's output: every coordinate
within 0.01 mm plus half a unit of the last decimal koravin-cli writes (16 significant digits in
X, Y, Z; 10 decimals of a degree; 4 decimals in D96/TM and heights, where the layer's number
written with those decimals must also be koravin-cli's text), the velocities, the attributes,
the CRS with its coordinate epoch, and the point outside the domain: absent from the layer and
counted in the log. Each case of REFUSED_CASES must fail with its message and write no layer.
koravin:transform_file on the SINEX file must write koravin-cli's output and report, byte for
byte but for the run's date. Prints every failed check; exits with 1 if there was one.
"""
import json
import math
import os
import pathlib
import re
import shutil
import subprocess
import sys

qgis_process, cli, library, plugins, sinex, work = sys.argv[1:7]
work = pathlib.Path(work)
shutil.rmtree(work, ignore_errors=True)
work.mkdir(parents=True)
home = work / "home"
# A profile of its own with the plugin enabled, as the plugin manager would leave it.
settings = home / ".local/share/QGIS/QGIS3/profiles/default/QGIS"
settings.mkdir(parents=True)
(settings / "QGIS3.ini").write_text("[PythonPlugins]\nkoravin_processing=true\n")
runtime = work / "runtime"
runtime.mkdir(mode=0o700)
# No bytecode beside the plugin's sources; a local time zone other than UTC, so that a time
# taken as local time instead of UTC would show.
environment = dict(os.environ, HOME=str(home), QT_QPA_PLATFORM="offscreen",
                   QGIS_PLUGINPATH=plugins, KORAVIN_LIBRARY=library,
                   XDG_RUNTIME_DIR=str(runtime), PYTHONDONTWRITEBYTECODE="1",
                   TZ="Europe/Ljubljana")
os.environ.update(environment)
sys.dont_write_bytecode = True
sys.path.insert(0, plugins)

from qgis.core import (QgsApplication, QgsCoordinateReferenceSystem,  # noqa: E402
                       QgsCoordinateTransformContext, QgsFeature, QgsGeometry, QgsMultiPoint,
                       QgsPoint, QgsVectorFileWriter, QgsVectorLayer)
from qgis.PyQt.QtCore import QDate, QDateTime, Qt, QTime  # noqa: E402

failures = []


def check(passed, text):
    if not passed:
        failures.append(text)
        print("FAILED:", text, file=sys.stderr)
    return passed


# Points inside Slovenia (X, Y, Z, in ITRF or in D96-17 as a case takes them) and one far away,
# outside the domain: left out of every output.
INSIDE = [("GSR1", 4292609.797, 1113638.982, 4569215.417),
          ("KOPE", 4346523.730, 1061963.898, 4530264.157),
          ("MARI", 4230902.062, 1184872.264, 4608382.667)]
FAR = ("DALEC", 6378137.0, 0.0, 0.0)
# Attributes the layer must keep: a text in Slovenian letters, an integer, a real number.
ATTRIBUTES = {"GSR1": ("Ljubljana, Šmarna gora", 1, 351.7),
              "KOPE": ("Koper", 2, 82.4),
              "MARI": ("Maribor, Čreta", 3, 337.6),
              "DALEC": ("daleč stran", 4, 0.0)}
# KOPE moves fast (0.9 m/yr a component, below the limit of 1 m/yr): a time of determination
# an hour off moves it by 0.2 mm.
VELOCITIES = {"GSR1": (-0.0153, 0.0177, 0.0102), "KOPE": (0.9, -0.9, 0.9),
              "MARI": (-0.0160, 0.0171, 0.0096), "DALEC": (0.0, 0.0, 0.0)}
# Per-point times of determination (UTC), written without a zone as GeoPackage keeps them.
TIMES = {"GSR1": ("2021-07-01", "12:00:00"), "KOPE": ("2008-02-29", "06:00:00"),
         "MARI": ("2021-07-01", "12:00:00"), "DALEC": ("2008-02-29", "06:00:00")}
EPOCH_2021_07_01 = 2021 + 181.5 / 365

FRAMES = ("D96-17", "D17", "ITRF2000", "ITRF2005", "ITRF2008", "ITRF2014", "ITRF2020")
FORMS = ("xyz", "geographic", "tm")
HEIGHTS = ("ellipsoidal", "svs2010")


def run_cli(folder, name, lines, arguments):
    """koravin-cli on the lines in folder/name; its output's rows of numbers (or texts)."""
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes("".join(line + "\r\n" for line in lines).encode("cp1250"))
    subprocess.run([cli, *arguments, "-q", str(folder / name)], check=True)
    stem, suffix = os.path.splitext(name)
    outputs = [p for p in folder.glob(f"{stem}_*{suffix}")]
    assert len(outputs) == 1, outputs
    return outputs[0].read_bytes().decode("cp1250").splitlines()


def qgis_run(algorithm, parameters):
    """(exit status, the JSON answer or None, everything printed)."""
    done = subprocess.run(
        [qgis_process, "run", algorithm, "--json", "--"]
        + [f"{key}={value}" for key, value in parameters.items()],
        env=environment, capture_output=True, text=True)
    answer = None
    if done.returncode == 0:
        answer = json.loads(done.stdout[done.stdout.index("{"):])
    return done.returncode, answer, done.stdout + done.stderr


def write_layer(path, points, form, fields, point_of=None):
    """A GeoPackage of PointZ (x, y, z per form: λ, φ as x, y in geographic) with the fields
    ime, opis, stevilka, visina and the case's own (name -> value per point); point_of makes
    MultiPointZ geometries instead."""
    spec = ("MultiPointZ" if point_of else "PointZ") + \
        "?field=ime:string&field=opis:string&field=stevilka:integer&field=visina:double"
    for field, (kind, _) in fields.items():
        spec += f"&field={field}:{kind}"
    layer = QgsVectorLayer(spec, "tocke", "memory")
    for name, a, b, c in points:
        feature = QgsFeature(layer.fields())
        feature["ime"] = name
        feature["opis"], feature["stevilka"], feature["visina"] = ATTRIBUTES[name]
        for field, (_, value_of) in fields.items():
            feature[field] = value_of(name)
        if form == "geographic":
            a, b = b, a
        feature.setGeometry(point_of(a, b, c) if point_of else QgsGeometry(QgsPoint(a, b, c)))
        layer.dataProvider().addFeature(feature)
    options = QgsVectorFileWriter.SaveVectorOptions()
    options.driverName = "GPKG"
    error = QgsVectorFileWriter.writeAsVectorFormatV3(
        layer, str(path), QgsCoordinateTransformContext(), options)
    assert error[0] == QgsVectorFileWriter.NoError, error


def text_row(a, b, c):
    return f"{a!r} {b!r} {c!r}"


# One case: the frames, the ETRS89 side's form and height, the date or the date field "cas"
# (the times of TIMES), velocity fields or none, the CRS and coordinate epoch the layer must
# have. The points are INSIDE and FAR as X, Y, Z, or from D96-17 φ, λ, h where that is the
# source's form.
LAYER_CASES = [
    dict(name="itrf2014_to_d96tm_svs2010", source="ITRF2014", target="D96-17", form="tm",
         height="svs2010", date="2021-07-01", crs="EPSG:3794", epoch=None),
    dict(name="d96_geographic_per_point_dates_to_itrf2020", source="D96-17", target="ITRF2020",
         form="geographic", height="ellipsoidal", date="cas", velocities=True, crs="EPSG:9988",
         epoch=None),
    dict(name="d96_xyz_velocities_to_itrf2014", source="D96-17", target="ITRF2014", form="xyz",
         height="ellipsoidal", date="2021-07-01", velocities=True, crs="EPSG:7789",
         epoch=EPOCH_2021_07_01),
    dict(name="itrf2020_to_d17_geographic", source="ITRF2020", target="D17", form="geographic",
         height="ellipsoidal", date="2008-02-29", crs="EPSG:7931", epoch=None),
    dict(name="itrf2008_to_d96_geographic_svs2010", source="ITRF2008", target="D96-17",
         form="geographic", height="svs2010", date="2021-07-01", crs="EPSG:4765", epoch=None),
]


def d96_geographic_points(folder):
    """The inside points as D96-17 φ, λ, h, as koravin-cli writes them, and the far point at
    φ = λ = 0."""
    rows = run_cli(folder, "tocke.xyz", [text_row(*p[1:]) for p in INSIDE],
                   ["--from", "ITRF2014", "--to", "D96-17", "--etrs-coordinates", "geographic",
                    "--date", "2021-07-01"])
    points = [(p[0], *map(float, row.split())) for p, row in zip(INSIDE, rows)]
    return points, [("DALEC", 0.0, 0.0, 0.0)]


def tolerance(form, column, text):
    """0.01 mm plus half a unit of the last decimal koravin-cli writes: 16 significant digits
    in X, Y, Z, 10 decimals of a degree (1 degree of longitude taken as 111.3 km at 47°), 4 in
    D96/TM and heights; velocities (m/leto) to 1e-12."""
    value = abs(float(text))
    if column >= 3:
        return 1e-12
    if form == "xyz":
        return 1e-5 + 5 * 10.0 ** (math.floor(math.log10(value)) - 15)
    if form == "geographic" and column < 2:
        return 1e-5 / (111300 * math.cos(math.radians(47))) + 5e-11
    return 1e-5 + 5e-5


def expected_rows(case, folder, points):
    """koravin-cli's rows (x, y, z[, vx, vy, vz] as texts) of the points, per date."""
    by_date = {}
    for point in points:
        when = TIMES[point[0]] if case["date"] == "cas" else (case["date"], "12:00:00")
        by_date.setdefault(when, []).append(point)
    rows = {}
    for (date, time), group in by_date.items():
        arguments = ["--from", case["source"], "--to", case["target"], "--date", date,
                     "--time", time, "--etrs-coordinates", case["form"],
                     "--etrs-height", case["height"]]
        subfolder = folder / f"{date}T{time.replace(':', '')}"
        if case.get("velocities"):
            lines = ["ime;X;Y;Z;vX;vY;vZ"] + [
                ";".join([name, *map(repr, (a, b, c)), *map(repr, VELOCITIES[name])])
                for name, a, b, c in group]
            output = run_cli(subfolder, "tocke.csv", lines, arguments + ["--velocities", "file"])
            for line in output[1:]:
                fields = line.split(";")
                rows[fields[0]] = fields[1:7]
        else:
            output = run_cli(subfolder, "tocke.xyz", [text_row(*p[1:]) for p in group],
                             arguments)
            for (name, *_), line in zip(group, output):
                rows[name] = line.split()
    return rows


def run_layer_case(case):
    folder = work / case["name"]
    folder.mkdir()
    if case["source"] in ("D96-17", "D17") and case["form"] == "geographic":
        inside, outside = d96_geographic_points(folder / "input")
    else:
        inside, outside = INSIDE, [FAR]
    fields = {}
    parameters = {}
    if case["date"] == "cas":
        fields["cas"] = ("datetime", lambda name: QDateTime(
            QDate.fromString(TIMES[name][0], Qt.ISODate),
            QTime.fromString(TIMES[name][1], Qt.ISODate), Qt.UTC))
    if case.get("velocities"):
        for i, field in enumerate(("vx", "vy", "vz")):
            fields[field] = ("double", lambda name, i=i: VELOCITIES[name][i])
            parameters[field.upper()] = field
    source = folder / "tocke.gpkg"
    input_form = case["form"] if case["source"] in ("D96-17", "D17") else "xyz"
    write_layer(source, inside + outside, input_form, fields)

    output = folder / "izhod.gpkg"
    parameters.update(INPUT=source, SOURCE=FRAMES.index(case["source"]),
                      TARGET=FRAMES.index(case["target"]), DATE=case["date"],
                      ETRS_COORDINATES=FORMS.index(case["form"]),
                      ETRS_HEIGHT=HEIGHTS.index(case["height"]), OUTPUT=output)
    status, answer, printed = qgis_run("koravin:transform_layer", parameters)
    if not check(status == 0, f"{case['name']}: qgis_process exited with {status}:\n{printed}"):
        return
    log = answer.get("log", {})
    check(log.get("info") == [f"Transformiranih točk: {len(inside)}."] and
          log.get("warning") == ["Število točk, ki jih ni bilo mogoče transformirati (niso "
                                 f"zapisane v izhodni sloj): {len(outside)}."],
          f"{case['name']}: the log {log}")
    check(answer["results"]["OUTPUT"] == str(output), f"{case['name']}: {answer['results']}")

    expected = expected_rows(case, folder / "cli", inside)
    output_form = case["form"] if case["target"] in ("D96-17", "D17") else "xyz"
    layer = QgsVectorLayer(str(output), "izhod", "ogr")
    if not check(layer.isValid(), f"{case['name']}: the output layer cannot be read"):
        return
    crs = layer.crs()
    wkt = QgsCoordinateReferenceSystem.WKT2_2019
    check(crs.toWkt(wkt) == QgsCoordinateReferenceSystem(case["crs"]).toWkt(wkt) and
          crs.authid() == case["crs"],
          f"{case['name']}: the CRS {crs.authid()}, expected {case['crs']}")
    # GDAL keeps the coordinate epoch to 15 significant digits.
    epoch = crs.coordinateEpoch()
    check(math.isnan(epoch) if case["epoch"] is None else abs(epoch - case["epoch"]) < 1e-9,
          f"{case['name']}: the coordinate epoch {epoch}, expected {case['epoch']}")
    features = list(layer.getFeatures())
    check([f["ime"] for f in features] == [p[0] for p in inside],
          f"{case['name']}: the points {[f['ime'] for f in features]}")
    for feature in features:
        name = feature["ime"]
        check((feature["opis"], feature["stevilka"], feature["visina"]) == ATTRIBUTES[name],
              f"{case['name']}, {name}: the attributes {feature.attributes()}")
        if case["date"] == "cas":
            # GeoPackage keeps no time zone: the time as written
            check(feature["cas"].toString(Qt.ISODate) == "T".join(TIMES[name]),
                  f"{case['name']}, {name}: the time {feature['cas']}")
        point = feature.geometry().constGet()
        actual = [point.x(), point.y(), point.z()]
        if output_form == "geographic":
            actual[0], actual[1] = actual[1], actual[0]  # the command line's φ, λ
        if case.get("velocities"):
            actual += [feature["vx"], feature["vy"], feature["vz"]]
        check(len(actual) == len(expected[name]), f"{case['name']}, {name}: {expected[name]}")
        for column, (value, text) in enumerate(zip(actual, expected[name])):
            text = text.replace(",", ".")
            # Fixed decimals: the layer's number written so is the command line's text.
            fixed = column < 3 and output_form != "xyz"
            check(abs(value - float(text)) <= tolerance(output_form, column, text)
                  and (not fixed or f"{value:.{len(text.split('.')[1])}f}" == text),
                  f"{case['name']}, {name}, column {column + 1}: {value!r}, koravin-cli {text}")


# Refused runs: the message in what qgis_process prints, and no layer written.
REFUSED_CASES = [
    dict(name="a day that does not exist", parameters=dict(DATE="2021-02-30"),
         message="Neustrezen dan določitve koordinat: 2021-02-30."),
    dict(name="neither a date nor a field", parameters=dict(DATE="1.7.2021"),
         message="ni datum YYYY-MM-DD niti ime polja sloja"),
    dict(name="ETRS89 on both sides", parameters=dict(SOURCE=0, TARGET=1),
         message="Ena stran transformacije mora biti ITRS"),
    dict(name="a multipoint of two points", multipoint=True, parameters={},
         message="ima več delov (2)"),
    dict(name="a velocity field alone", parameters=dict(VX="stevilka"),
         message="Podaj vsa tri polja hitrosti ali nobenega."),
]


def run_refused_case(case, index):
    folder = work / f"refused{index}"
    folder.mkdir()
    source = folder / "tocke.gpkg"

    def multipoint(a, b, c):
        shape = QgsMultiPoint()
        shape.addGeometry(QgsPoint(a, b, c))
        shape.addGeometry(QgsPoint(a + 1, b, c))
        return QgsGeometry(shape)
    write_layer(source, INSIDE, "xyz", {}, multipoint if case.get("multipoint") else None)
    output = folder / "izhod.gpkg"
    parameters = dict(INPUT=source, SOURCE=5, TARGET=0, DATE="2021-07-01", OUTPUT=output)
    parameters.update(case["parameters"])
    status, _, printed = qgis_run("koravin:transform_layer", parameters)
    check(status != 0 and case["message"] in printed,
          f"{case['name']}: exit {status}, expected the message {case['message']!r}:\n{printed}")
    check(not output.exists(), f"{case['name']}: a layer was written")


def without_run_date(text):
    text = re.sub(r"Izvedba: \d\d\.\d\d\.\d+ ob \d\d:\d\d", "Izvedba: (run date)", text)
    return re.sub(r"^(%=SNX \d\.\d\d ...) [0-9:]+ ", r"\1 (run date) ", text)


def run_file_case():
    """koravin:transform_file on a SINEX file with velocities, ITRF2020 -> D96-17."""
    folder = work / "file"
    (folder / "qgis").mkdir(parents=True)
    (folder / "cli").mkdir()
    source = folder / "EPN.SNX"
    shutil.copyfile(sinex, source)
    status, answer, printed = qgis_run("koravin:transform_file", dict(
        INPUT=source, SOURCE=6, TARGET=0, DATE="2021-07-01", VELOCITIES="true",
        OUTPUT_FOLDER=folder / "qgis"))
    if not check(status == 0, f"transform_file: qgis_process exited with {status}:\n{printed}"):
        return
    results = answer["results"]
    check(results.get("REPORT") == str(folder / "qgis" / "EPN_D96-17.rep") and
          results.get("OUTPUT") == str(folder / "qgis" / "EPN_D96-17.SNX"),
          f"transform_file: the results {results}")
    check(any("EPN_D96-17.SNX" in line for line in answer.get("log", {}).get("info", [])),
          f"transform_file: the log {answer.get('log')}")
    subprocess.run([cli, "--from", "ITRF2020", "--to", "D96-17", "--velocities", "file",
                    "--date", "2021-07-01", "-q", "-o", str(folder / "cli"), str(source)],
                   check=True)
    for name in ("EPN_D96-17.SNX", "EPN_D96-17.rep"):
        ours = folder / "qgis" / name
        check(ours.exists() and without_run_date(ours.read_bytes().decode("cp1250")) ==
              without_run_date((folder / "cli" / name).read_bytes().decode("cp1250")),
              f"transform_file: {name} is not koravin-cli's")
    check(sorted(p.name for p in folder.iterdir()) == ["EPN.SNX", "cli", "qgis"],
          "transform_file: something was written beside the input")


def check_crs_table():
    """Each CRS the plugin gives an output is EPSG's CRS of the target's frame and form."""
    from koravin_processing import algorithms
    names = {"D96-17": "Slovenia 1996", "D17": "ETRF2000"}
    for (frame, form, height), code in algorithms.EPSG.items():
        crs = QgsCoordinateReferenceSystem(f"EPSG:{code}")
        name = names.get(frame, frame)
        text = crs.toWkt(QgsCoordinateReferenceSystem.WKT2_2019)
        # geocentric: a Cartesian 3D geodetic CRS; geographic: 3D where the height is
        # ellipsoidal, 2D with SVS2010 (QGIS has no compound CRS); D96/TM projected.
        shape = {"xyz": crs.isValid() and not crs.isGeographic() and
                 text.startswith("GEODCRS") and "CS[Cartesian,3]" in text,
                 "geographic": crs.isGeographic() and (
                     "CS[ellipsoidal,3]" in text if height == "ellipsoidal" else
                     "CS[ellipsoidal,2]" in text),
                 "tm": text.startswith("PROJCRS") and "Slovene National Grid" in text}[form]
        check(crs.isValid() and crs.description().startswith(name) and shape,
              f"EPSG:{code} for {frame} {form} {height}: {crs.description()}")


def main():
    check_crs_table()
    for case in LAYER_CASES:
        run_layer_case(case)
    for index, case in enumerate(REFUSED_CASES):
        run_refused_case(case, index)
    run_file_case()


app = QgsApplication([], False)
app.initQgis()
try:
    main()
finally:
    app.exitQgis()
if failures:
    print(f"{len(failures)} check(s) failed; the files are in {work}", file=sys.stderr)
    sys.exit(1)
shutil.rmtree(work, ignore_errors=True)
print("koravin:transform_layer and koravin:transform_file give koravin-cli's numbers and files")
