#!/usr/bin/env python3
"""koravin:transform_layer run headless by qgis_process on a GeoPackage gives koravin-cli's
numbers, keeps the attributes, writes the target's CRS and leaves out a point outside.

  test_transform_layer.py QGIS_PROCESS KORAVIN_CLI LIBRARY PLUGIN_DIR WORK
"""
import os
import pathlib
import shutil
import subprocess
import sys

qgis_process, cli, library, plugins, work = sys.argv[1:6]
work = pathlib.Path(work)
shutil.rmtree(work, ignore_errors=True)
(work / "cli").mkdir(parents=True)
home = work / "home"
# A profile of its own with the plugin enabled, as the plugin manager would leave it.
settings = home / ".local/share/QGIS/QGIS3/profiles/default/QGIS"
settings.mkdir(parents=True)
(settings / "QGIS3.ini").write_text("[PythonPlugins]\nkoravin_processing=true\n")
environment = dict(os.environ, HOME=str(home), QT_QPA_PLATFORM="offscreen",
                   QGIS_PLUGINPATH=plugins, KORAVIN_LIBRARY=library, XDG_RUNTIME_DIR=str(work))
os.environ.update(environment)

from qgis.core import (QgsApplication, QgsCoordinateReferenceSystem, QgsFeature,  # noqa: E402
                       QgsField, QgsGeometry, QgsPoint, QgsVectorFileWriter, QgsVectorLayer)
from qgis.PyQt.QtCore import QVariant  # noqa: E402

app = QgsApplication([], False)
app.initQgis()

# ITRF2014 X, Y, Z, the last point far outside Slovenia (no D96/TM value there).
points = [("GSR1", 4292609.797, 1113638.982, 4569215.417),
          ("KOPE", 4346523.730, 1061963.898, 4530264.157),
          ("MARI", 4230902.062, 1184872.264, 4608382.667),
          ("DALEC", 6378137.0, 0.0, 0.0)]
layer = QgsVectorLayer("PointZ?crs=EPSG:7789", "tocke", "memory")
layer.dataProvider().addAttributes([QgsField("ime", QVariant.String)])
layer.updateFields()
for name, x, y, z in points:
    feature = QgsFeature(layer.fields())
    feature["ime"] = name
    feature.setGeometry(QgsGeometry(QgsPoint(x, y, z)))
    layer.dataProvider().addFeature(feature)
options = QgsVectorFileWriter.SaveVectorOptions()
options.driverName = "GPKG"
source = str(work / "tocke.gpkg")
error = QgsVectorFileWriter.writeAsVectorFormatV2(layer, source, layer.transformContext(), options)
assert error[0] == QgsVectorFileWriter.NoError, error

output = str(work / "d96tm.gpkg")
done = subprocess.run(
    [qgis_process, "run", "koravin:transform_layer", "--", f"INPUT={source}", "SOURCE=5",
     "TARGET=0", "DATE=2021-07-01", "ETRS_COORDINATES=2", "ETRS_HEIGHT=1", f"OUTPUT={output}"],
    env=environment, capture_output=True, text=True)
assert done.returncode == 0, done.stdout + done.stderr
assert "1" in done.stdout + done.stderr

# koravin-cli on the same points.
(work / "cli" / "tocke.xyz").write_text(
    "".join(f"{x} {y} {z}\r\n" for _, x, y, z in points[:3]))
subprocess.run([cli, "--from", "ITRF2014", "--to", "D96-17", "--etrs-coordinates", "tm",
                "--etrs-height", "svs2010", "--date", "2021-07-01", "-q",
                str(work / "cli" / "tocke.xyz")], check=True)
expected = [[float(v) for v in line.split()] for line in
            (work / "cli" / "tocke_D96-17_TM_SVS2010.xyz").read_text().splitlines()]

result = QgsVectorLayer(output, "d96tm", "ogr")
assert result.isValid()
assert result.crs() == QgsCoordinateReferenceSystem("EPSG:3794"), result.crs().authid()
features = list(result.getFeatures())
assert [f["ime"] for f in features] == ["GSR1", "KOPE", "MARI"], [f["ime"] for f in features]
for feature, (e, n, h) in zip(features, expected):
    point = next(feature.geometry().constGet().vertices())
    # koravin-cli writes 4 decimals
    assert abs(point.x() - e) <= 5e-5 + 1e-9 and abs(point.y() - n) <= 5e-5 + 1e-9 \
        and abs(point.z() - h) <= 5e-5 + 1e-9, (point.x(), point.y(), point.z(), e, n, h)
app.exitQgis()
shutil.rmtree(work, ignore_errors=True)
print("koravin:transform_layer gives koravin-cli's numbers")
