"""The algorithms koravin:transform_layer and koravin:transform_file. Their texts are
Slovenian, as KORAVIN's; the ids and parameter names are English."""

import datetime
import os
import re

from qgis.core import (QgsCoordinateReferenceSystem, QgsFeature, QgsFeatureSink, QgsField,
                       QgsFields, QgsGeometry, QgsPoint, QgsProcessing, QgsProcessingAlgorithm,
                       QgsProcessingException,
                       QgsProcessingParameterBoolean, QgsProcessingParameterEnum,
                       QgsProcessingParameterFeatureSink, QgsProcessingParameterFeatureSource,
                       QgsProcessingParameterField, QgsProcessingParameterFile,
                       QgsProcessingParameterFolderDestination, QgsProcessingParameterString,
                       QgsProcessingOutputFile, QgsWkbTypes)
from qgis.PyQt.QtCore import QVariant, Qt

from . import library

CREDIT = "SLO-VRP2016/Koper, (c) GURS, CC BY 4.0"
COORDINATE_NAMES = ["X, Y, Z (geocentrične)", "φ, λ, h (geografske)", "e, n (D96/TM)"]
HEIGHT_NAMES = ["elipsoidne h (GRS80)", "normalne H (SVS2010)"]
DATE = re.compile(r"^(\d{4})-(\d{2})-(\d{2})$")

# The output layer's CRS by the target's frame and form, checked with `projinfo`. EPSG has no
# CRS of D96-17 of its own: D96/TM is EPSG:3794, Slovenia 1996's grid, which stands for D96-17 in
# Slovenia's data; X, Y, Z and φ, λ, h are that datum's CRSs (4882, 4883). D17 is ETRF2000 at
# epoch 2016.75: ETRF2000's CRSs (7930, 7931). QGIS 3.22 knows no compound CRS, so with SVS2010
# heights in Z the layer has the horizontal CRS alone (4765, 3794), never the 3D 4883, whose
# third axis is the ellipsoidal height.
EPSG = {
    ("D96-17", "xyz", "ellipsoidal"): 4882, ("D96-17", "geographic", "ellipsoidal"): 4883,
    ("D96-17", "geographic", "svs2010"): 4765,
    ("D96-17", "tm", "ellipsoidal"): 3794, ("D96-17", "tm", "svs2010"): 3794,
    ("D17", "xyz", "ellipsoidal"): 7930, ("D17", "geographic", "ellipsoidal"): 7931,
    ("ITRF2000", "xyz", "ellipsoidal"): 4919, ("ITRF2005", "xyz", "ellipsoidal"): 4896,
    ("ITRF2008", "xyz", "ellipsoidal"): 5332, ("ITRF2014", "xyz", "ellipsoidal"): 7789,
    ("ITRF2020", "xyz", "ellipsoidal"): 9988,
}


def crs_of(target, form, height, epoch):
    """The output's CRS (invalid where EPSG has none); an ITRS realization's with the epoch of
    determination as its coordinate epoch where one epoch holds for every point."""
    code = EPSG.get((target, form, height if form != "xyz" else "ellipsoidal"))
    if code is None:
        return QgsCoordinateReferenceSystem()
    crs = QgsCoordinateReferenceSystem(f"EPSG:{code}")
    if not is_etrs(target) and epoch is not None:
        crs.setCoordinateEpoch(epoch)
    return crs


def is_etrs(frame):
    return frame in ("D96-17", "D17")


class _Base(QgsProcessingAlgorithm):
    def group(self):
        return "Transformacije"

    def groupId(self):  # noqa: N802 (QGIS's name)
        return "transformations"

    def createInstance(self):  # noqa: N802
        return type(self)()

    def _frames_and_forms(self, parameters, context):
        source = library.FRAMES[self.parameterAsEnum(parameters, "SOURCE", context)]
        target = library.FRAMES[self.parameterAsEnum(parameters, "TARGET", context)]
        coordinates = library.COORDINATES[
            self.parameterAsEnum(parameters, "ETRS_COORDINATES", context)]
        height = library.HEIGHTS[self.parameterAsEnum(parameters, "ETRS_HEIGHT", context)]
        return source, target, coordinates, height

    def _add_frame_parameters(self):
        self.addParameter(QgsProcessingParameterEnum(
            "SOURCE", "Izvorni sestav", options=list(library.FRAMES), defaultValue=0))
        self.addParameter(QgsProcessingParameterEnum(
            "TARGET", "Ciljni sestav", options=list(library.FRAMES), defaultValue=5))

    def _add_form_parameters(self):
        self.addParameter(QgsProcessingParameterEnum(
            "ETRS_COORDINATES", "Oblika koordinat ETRS89", options=COORDINATE_NAMES,
            defaultValue=0))
        self.addParameter(QgsProcessingParameterEnum(
            "ETRS_HEIGHT", "Višine", options=HEIGHT_NAMES, defaultValue=0))


class TransformLayer(_Base):
    def name(self):
        return "transform_layer"

    def displayName(self):  # noqa: N802
        return "Transformacija točkovnega sloja"

    def shortHelpString(self):  # noqa: N802
        return ("Transformira točke sloja med realizacijo ETRS89 (D96-17, D17) in realizacijo "
                "ITRS (ITRF2000 do ITRF2020) po časovno odvisnih Helmertovih transformacijah "
                "EUREF in IERS, enako kot ukazna vrstica koravin-cli. Geometrija je točka z "
                "višino Z v obliki izvornega sestava: X, Y, Z; na strani ETRS89 tudi λ, φ (x, y "
                "geometrije) ali D96/TM e, n, višina iz Z. Dan določitve je datum YYYY-MM-DD "
                "(ura 12:00 UTC) ali ime polja z datumom (in uro, UTC; čas brez časovnega pasu "
                "velja kot UTC) vsake točke. Hitrosti (m/leto) so lahko v treh poljih; izhodni "
                "sloj ima v njih transformirane hitrosti. Točke zunaj definicijskega območja "
                "niso zapisane v izhodni sloj; njihovo število je v dnevniku. Izhodni sloj ima "
                "koordinatni sistem EPSG ciljnega sestava (D96/TM: EPSG:3794); z višinami "
                "SVS2010 le vodoravnega. Višine SVS2010: " + CREDIT + ".")

    def initAlgorithm(self, config=None):  # noqa: N802
        self.addParameter(QgsProcessingParameterFeatureSource(
            "INPUT", "Točkovni sloj", [QgsProcessing.TypeVectorPoint]))
        self._add_frame_parameters()
        self.addParameter(QgsProcessingParameterString(
            "DATE", "Dan določitve (YYYY-MM-DD) ali polje z datumom",
            defaultValue=datetime.date.today().isoformat()))
        self._add_form_parameters()
        for name, text in (("VX", "Polje hitrosti vX"), ("VY", "Polje hitrosti vY"),
                           ("VZ", "Polje hitrosti vZ")):
            self.addParameter(QgsProcessingParameterField(
                name, text, parentLayerParameterName="INPUT",
                type=QgsProcessingParameterField.Numeric, optional=True))
        self.addParameter(QgsProcessingParameterFeatureSink(
            "OUTPUT", "Transformirane točke", QgsProcessing.TypeVectorPoint))

    def processAlgorithm(self, parameters, context, feedback):  # noqa: N802
        source, target, coordinates, height = self._frames_and_forms(parameters, context)
        layer = self.parameterAsSource(parameters, "INPUT", context)
        date = self.parameterAsString(parameters, "DATE", context).strip()
        velocity_fields = [self.parameterAsString(parameters, name, context)
                           for name in ("VX", "VY", "VZ")]
        if any(velocity_fields) and not all(velocity_fields):
            raise QgsProcessingException("Podaj vsa tri polja hitrosti ali nobenega.")
        input_form = coordinates if is_etrs(source) else "xyz"
        output_form = coordinates if is_etrs(target) else "xyz"

        epoch, date_field = None, None
        if is_etrs(source) and is_etrs(target):
            raise QgsProcessingException(
                "Ena stran transformacije mora biti ITRS (ITRF2000 do ITRF2020).")
        match = DATE.match(date)
        if match:
            epoch = self._epoch(*map(int, match.groups()))
        elif layer.fields().lookupField(date) >= 0:
            date_field = date
        else:
            raise QgsProcessingException(
                f"Dan določitve {date!r} ni datum YYYY-MM-DD niti ime polja sloja.")

        features = list(layer.getFeatures())
        x, y, z, epochs = [], [], [], []
        velocities = [[], [], []] if all(velocity_fields) else None
        for feature in features:
            if feedback.isCanceled():
                raise QgsProcessingException("Transformacija je prekinjena.")
            shape = feature.geometry().constGet() if feature.hasGeometry() else None
            if shape is not None and shape.nCoordinates() > 1:
                # A multipoint of several points would otherwise lose all but its first.
                raise QgsProcessingException(
                    f"Geometrija točke {feature.id()} ima več delov ({shape.nCoordinates()}); "
                    "sloj najprej razstavi na enodelne (native:multiparttosingleparts).")
            point = next(shape.vertices(), None) if shape is not None else None
            if point is None or not point.is3D():
                raise QgsProcessingException(
                    f"Točka {feature.id()} nima geometrije z višino Z.")
            a, b = point.x(), point.y()
            if input_form == "geographic":
                a, b = b, a  # KORAVIN's order: latitude, longitude
            x.append(a)
            y.append(b)
            z.append(point.z())
            if velocities is not None:
                for values, field in zip(velocities, velocity_fields):
                    values.append(self._velocity_of_value(feature[field], field, feature.id()))
            if date_field:
                epochs.append(self._epoch_of_value(feature[date_field], feature.id()))
        try:
            results = library.transform(source, target, epoch, coordinates, height, x, y, z,
                                        velocities, epochs if date_field else None)
        except library.Error as error:
            raise QgsProcessingException(str(error))

        # The velocity fields hold the transformed velocities (m/leto), as the command line's
        # outputs do, in fields of real numbers whatever their type in the input.
        fields = QgsFields()
        for field in layer.fields():
            if velocities is not None and field.name() in velocity_fields:
                field = QgsField(field.name(), QVariant.Double, "double")
            fields.append(field)
        crs = crs_of(target, output_form, height, epoch)
        (sink, sink_id) = self.parameterAsSink(parameters, "OUTPUT", context, fields,
                                               QgsWkbTypes.PointZ, crs)
        left_out = 0
        for i, feature in enumerate(features):
            if feedback.isCanceled():
                raise QgsProcessingException("Transformacija je prekinjena.")
            if results[i] != library.TRANSFORMED:
                left_out += 1
                continue
            a, b = x[i], y[i]
            if output_form == "geographic":
                a, b = b, a  # longitude as x, latitude as y
            out = QgsFeature(fields, feature.id())
            out.setAttributes(feature.attributes())
            if velocities is not None:
                for values, field in zip(velocities, velocity_fields):
                    out[field] = values[i]
            out.setGeometry(QgsGeometry(QgsPoint(a, b, z[i])))
            sink.addFeature(out, QgsFeatureSink.FastInsert)
            feedback.setProgress(100.0 * (i + 1) / max(1, len(features)))
        feedback.pushInfo(f"Transformiranih točk: {len(features) - left_out}.")
        if left_out:
            feedback.pushWarning(
                f"Število točk, ki jih ni bilo mogoče transformirati (niso zapisane v izhodni "
                f"sloj): {left_out}.")
        return {"OUTPUT": sink_id}

    @staticmethod
    def _velocity_of_value(value, field, fid):
        if isinstance(value, (int, float)) and not isinstance(value, bool):
            return float(value)
        raise QgsProcessingException(f"Točka {fid} nima hitrosti v polju {field}.")

    @staticmethod
    def _epoch(year, month, day, hour=12, minute=0, second=0):
        try:
            return library.epoch_of(year, month, day, hour, minute, second)
        except library.Error:
            raise QgsProcessingException(
                f"Neustrezen dan določitve koordinat: {year:04d}-{month:02d}-{day:02d}.")

    def _epoch_of_value(self, value, fid):
        """A date field's value (QDate, QDateTime, a text YYYY-MM-DD[THH:MM:SS[+HH:MM]]) as an
        epoch. A time with a zone is taken in UTC; one without (GeoPackage and shapefile keep
        none) is taken as UTC."""
        if hasattr(value, "toPyDateTime"):
            if value.timeSpec() != Qt.LocalTime:
                value = value.toUTC()
            value = value.toPyDateTime()
        elif hasattr(value, "toPyDate"):
            value = value.toPyDate()
        if isinstance(value, str):
            try:
                value = datetime.datetime.fromisoformat(value.strip())
            except ValueError:
                raise QgsProcessingException(f"Točka {fid}: {value!r} ni datum.")
        if isinstance(value, datetime.datetime):
            if value.tzinfo is not None:
                value = value.astimezone(datetime.timezone.utc)
            return self._epoch(value.year, value.month, value.day, value.hour, value.minute,
                               value.second)
        if isinstance(value, datetime.date):
            return self._epoch(value.year, value.month, value.day)
        raise QgsProcessingException(f"Točka {fid} nima datuma.")


class TransformFile(_Base):
    def name(self):
        return "transform_file"

    def displayName(self):  # noqa: N802
        return "Transformacija datoteke"

    def shortHelpString(self):  # noqa: N802
        return ("Transformira datoteko (CSV, TXT/PRN, XYZ/ASC, Bernese CRD, SINEX) enako kot "
                "ukazna vrstica koravin-cli: transformirana datoteka in poročilo (.rep) sta "
                "zapisana poleg nje ali v izbrano mapo. Vrne pot do poročila. Višine SVS2010: "
                + CREDIT + ".")

    def initAlgorithm(self, config=None):  # noqa: N802
        self.addParameter(QgsProcessingParameterFile("INPUT", "Vhodna datoteka"))
        self._add_frame_parameters()
        self.addParameter(QgsProcessingParameterString(
            "DATE", "Dan določitve (YYYY-MM-DD)", defaultValue=datetime.date.today().isoformat()))
        self.addParameter(QgsProcessingParameterString(
            "TIME", "Ura določitve (HH:MM[:SS], UTC)", defaultValue="12:00:00"))
        self.addParameter(QgsProcessingParameterBoolean(
            "VELOCITIES", "Hitrosti iz datoteke", defaultValue=False))
        self._add_form_parameters()
        self.addParameter(QgsProcessingParameterFolderDestination(
            "OUTPUT_FOLDER", "Mapa za izhodne datoteke (prazno: poleg vhodne)", optional=True))
        self.addOutput(QgsProcessingOutputFile("REPORT", "Poročilo"))
        self.addOutput(QgsProcessingOutputFile("OUTPUT", "Transformirana datoteka"))

    def processAlgorithm(self, parameters, context, feedback):  # noqa: N802
        source, target, coordinates, height = self._frames_and_forms(parameters, context)
        path = self.parameterAsFile(parameters, "INPUT", context)
        folder = None
        if parameters.get("OUTPUT_FOLDER"):
            folder = self.parameterAsString(parameters, "OUTPUT_FOLDER", context)
            os.makedirs(folder, exist_ok=True)
        conversion = is_etrs(source) and is_etrs(target)
        try:
            status, outputs, messages = library.run_file(
                path, source, target,
                None if conversion else self.parameterAsString(parameters, "DATE", context),
                None if conversion else self.parameterAsString(parameters, "TIME", context),
                self.parameterAsBoolean(parameters, "VELOCITIES", context),
                None if conversion else coordinates, None if conversion else height,
                folder, stop=feedback.isCanceled)
        except library.Error as error:
            raise QgsProcessingException(str(error))
        for kind, caption, text in messages:
            line = f"{caption}: {text}"
            (feedback.reportError if kind == 0 else
             feedback.pushWarning if kind == 1 else feedback.pushInfo)(line)
        if status != "completed":
            raise QgsProcessingException(
                "; ".join(text for kind, _, text in messages if kind == 0) or status)
        report = next((p for p in outputs if p.lower().endswith(".rep")), "")
        output = next((p for p in outputs if not p.lower().endswith(".rep")), "")
        return {"REPORT": report, "OUTPUT": output}
