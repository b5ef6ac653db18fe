"""The Processing provider "koravin"."""

from qgis.core import QgsProcessingProvider

from .algorithms import TransformFile, TransformLayer


class KoravinProvider(QgsProcessingProvider):
    def id(self):
        return "koravin"

    def name(self):
        return "KORAVIN"

    def longName(self):  # noqa: N802 (QGIS's name)
        return "KORAVIN: ETRS89 (D96-17, D17) in ITRF"

    def loadAlgorithms(self):  # noqa: N802
        self.addAlgorithm(TransformLayer())
        self.addAlgorithm(TransformFile())
