"""The library KORAVIN through its C ABI (koravin_c.h), with ctypes alone: no compiled Python
module, so one plugin serves QGIS on Linux and on Windows.

The library is looked for in this order: the path in KORAVIN_LIBRARY; beside this plugin
(koravin.dll, libkoravin.so.1); on the system (ctypes.util.find_library("koravin"))."""

import ctypes
import ctypes.util
import math
import os
import sys

FRAMES = ("D96-17", "D17", "ITRF2000", "ITRF2005", "ITRF2008", "ITRF2014", "ITRF2020")
COORDINATES = ("xyz", "geographic", "tm")
HEIGHTS = ("ellipsoidal", "svs2010")
# The codes of koravin_transform's results and koravin_run_status.
TRANSFORMED, EPOCH_OUTSIDE = 0, 4
RUN_STATUS = ("completed", "refused", "failed", "interrupted")

_STOP = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p)


class Error(Exception):
    """The library could not do what was asked; the text is the library's (English)."""


class FileOptions(ctypes.Structure):
    _fields_ = [("source", ctypes.c_char_p), ("target", ctypes.c_char_p),
                ("date", ctypes.c_char_p), ("time", ctypes.c_char_p),
                ("velocities_from_file", ctypes.c_int),
                ("etrs_coordinates", ctypes.c_char_p), ("etrs_height", ctypes.c_char_p),
                ("from_coordinates", ctypes.c_char_p), ("from_height", ctypes.c_char_p),
                ("to_coordinates", ctypes.c_char_p), ("to_height", ctypes.c_char_p),
                ("output_folder", ctypes.c_char_p), ("stop", _STOP),
                ("stop_context", ctypes.c_void_p)]


def _candidates():
    given = os.environ.get("KORAVIN_LIBRARY")
    if given:
        yield given
    here = os.path.dirname(os.path.abspath(__file__))
    names = ("koravin.dll",) if sys.platform == "win32" else ("libkoravin.so.1", "libkoravin.so")
    for name in names:
        path = os.path.join(here, name)
        if os.path.exists(path):
            yield path
    found = ctypes.util.find_library("koravin")
    if found:
        yield found


def _declare(lib):
    p_double = ctypes.POINTER(ctypes.c_double)
    signatures = {
        "koravin_version": (ctypes.c_char_p, []),
        "koravin_last_error": (ctypes.c_char_p, []),
        "koravin_epoch_of": (ctypes.c_double, [ctypes.c_int] * 6),
        "koravin_create": (ctypes.c_void_p, [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_double,
                                             ctypes.c_char_p, ctypes.c_char_p]),
        "koravin_transform": (ctypes.c_size_t, [ctypes.c_void_p, ctypes.c_size_t] + [p_double] * 7
                              + [ctypes.POINTER(ctypes.c_ubyte)]),
        "koravin_destroy": (None, [ctypes.c_void_p]),
        "koravin_run_file": (ctypes.c_void_p, [ctypes.c_char_p, ctypes.POINTER(FileOptions)]),
        "koravin_run_status": (ctypes.c_int, [ctypes.c_void_p]),
        "koravin_run_points": (ctypes.c_uint64, [ctypes.c_void_p]),
        "koravin_run_output_count": (ctypes.c_size_t, [ctypes.c_void_p]),
        "koravin_run_output": (ctypes.c_char_p, [ctypes.c_void_p, ctypes.c_size_t]),
        "koravin_run_message_count": (ctypes.c_size_t, [ctypes.c_void_p]),
        "koravin_run_message": (ctypes.c_char_p, [ctypes.c_void_p, ctypes.c_size_t,
                                                  ctypes.POINTER(ctypes.c_char_p),
                                                  ctypes.POINTER(ctypes.c_int)]),
        "koravin_run_destroy": (None, [ctypes.c_void_p]),
    }
    for name, (restype, argtypes) in signatures.items():
        function = getattr(lib, name)
        function.restype = restype
        function.argtypes = argtypes
    return lib


_lib = None


def library():
    """The loaded library; Error when none is found."""
    global _lib
    if _lib is None:
        tried = []
        for candidate in _candidates():
            try:
                _lib = _declare(ctypes.CDLL(candidate))
                break
            except (OSError, AttributeError) as error:
                tried.append(f"{candidate}: {error}")
        if _lib is None:
            raise Error("the library KORAVIN was not found (KORAVIN_LIBRARY, beside the plugin, "
                        "on the system)" + ("; " + "; ".join(tried) if tried else ""))
    return _lib


def _text(value):
    return None if value is None else str(value).encode("utf-8")


def _error():
    return Error(library().koravin_last_error().decode("utf-8", "replace"))


def version():
    return library().koravin_version().decode()


def epoch_of(year, month, day, hour=12, minute=0, second=0):
    epoch = library().koravin_epoch_of(year, month, day, hour, minute, second)
    if math.isnan(epoch):
        raise _error()
    return epoch


def transform(source, target, epoch, etrs_coordinates, etrs_height, x, y, z,
              velocities=None, epochs=None):
    """Transforms the lists x, y, z (and velocities (vx, vy, vz), per-point epochs) in place;
    returns the result code of each point."""
    lib = library()
    n = len(x)
    handle = lib.koravin_create(_text(source), _text(target),
                                float("nan") if epoch is None else epoch,
                                _text(etrs_coordinates), _text(etrs_height))
    if not handle:
        raise _error()
    try:
        arrays = [(ctypes.c_double * n)(*values) for values in (x, y, z)]
        speeds = [(ctypes.c_double * n)(*values) for values in velocities] if velocities else [None] * 3
        times = (ctypes.c_double * n)(*epochs) if epochs is not None else None
        results = (ctypes.c_ubyte * n)()
        lib.koravin_transform(handle, n, *arrays, *speeds, times, results)
        if lib.koravin_last_error():
            raise _error()
        for values, array in zip((x, y, z), arrays):
            values[:] = list(array)
        if velocities:
            for values, array in zip(velocities, speeds):
                values[:] = list(array)
        return list(results)
    finally:
        lib.koravin_destroy(handle)


def run_file(path, source, target, date=None, time=None, velocities_from_file=False,
             etrs_coordinates=None, etrs_height=None, output_folder=None, stop=None):
    """The command line's run of a file: (status, outputs, messages), messages as
    (kind, caption, text) with kind 0 error, 1 warning, 2 notice."""
    lib = library()
    options = FileOptions(_text(source), _text(target), _text(date), _text(time),
                          1 if velocities_from_file else 0, _text(etrs_coordinates),
                          _text(etrs_height), None, None, None, None, _text(output_folder))
    if stop is not None:
        options.stop = _STOP(lambda _context: 1 if stop() else 0)
    run = lib.koravin_run_file(_text(path), ctypes.byref(options))
    if not run:
        raise _error()
    try:
        outputs = [lib.koravin_run_output(run, i).decode("utf-8", "replace")
                   for i in range(lib.koravin_run_output_count(run))]
        messages = []
        for i in range(lib.koravin_run_message_count(run)):
            caption = ctypes.c_char_p()
            kind = ctypes.c_int()
            text = lib.koravin_run_message(run, i, ctypes.byref(caption), ctypes.byref(kind))
            messages.append((kind.value, caption.value.decode("utf-8", "replace"),
                             text.decode("utf-8", "replace")))
        return RUN_STATUS[lib.koravin_run_status(run)], outputs, messages
    finally:
        lib.koravin_run_destroy(run)
