"""KORAVIN's Processing provider for QGIS: the transformations of the library KORAVIN
(libkoravin.so.1, koravin.dll), reached through its C ABI with ctypes."""


def classFactory(iface):  # noqa: N802 (QGIS's name)
    from .plugin import KoravinPlugin
    return KoravinPlugin()
