"""KORAVIN: coordinates between Slovenia's ETRS89 realizations and the ITRS realizations.

Transforms coordinates between the ETRS89 realizations of Slovenia (D96-17, D17) and the
ITRS realizations ITRF2000, ITRF2005, ITRF2008, ITRF2014 and ITRF2020 through the
time-dependent EUREF and IERS Helmert chain, with velocities and per-point epochs, over
numpy arrays. The numbers are those of the command line ``koravin-cli`` to the last bit.

>>> import koravin
>>> t = koravin.Transformer("ITRF2020", "D96-17", epoch="2024-03-01T12:00:00")
>>> x, y, z = t.transform(4292612.9106, 1113638.8614, 4569213.5490)

``transform_file`` runs a file exactly as ``koravin-cli`` does and returns what happened.
Errors are raised as ``koravin.Error``, a ``ValueError``.

The SVS2010 heights use the quasi-geoid SLO-VRP2016/Koper, (c) GURS, CC BY 4.0.
"""

from __future__ import annotations

import datetime as _datetime
import os as _os
import re as _re
from typing import Any, NamedTuple, Optional, Sequence, Tuple, Union

import numpy as _np

from . import _koravin

__all__ = ["Error", "FileRun", "Transformer", "epoch_of", "transform_file"]

Error = _koravin.Error
Error.__doc__ = "An argument KORAVIN cannot use; a ValueError with an English text."
Error.__module__ = "koravin"

_FORMS = ("xyz", "geographic", "tm")
_HEIGHTS = ("ellipsoidal", "svs2010")
_ETRS = ("D96-17", "D17")  # the ETRS89 realizations, as frame_name writes them


def _utc_fields(when: Union[_datetime.date, _datetime.datetime]) -> Tuple[int, ...]:
    if isinstance(when, _datetime.datetime):
        if when.tzinfo is not None:
            when = when.astimezone(_datetime.timezone.utc)
        return (when.year, when.month, when.day, when.hour, when.minute, when.second,
                when.microsecond)
    return (when.year, when.month, when.day, 12, 0, 0, 0)


_ISO = _re.compile(r"(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2}))?)?")


def _parse_iso(text: str) -> _datetime.datetime:
    try:
        if len(text) == 10:
            day = _datetime.date.fromisoformat(text)
            return _datetime.datetime(day.year, day.month, day.day, 12)
        return _datetime.datetime.fromisoformat(text.replace("Z", "+00:00"))
    except ValueError:
        pass
    plain = _ISO.fullmatch(text)
    if plain:  # the form is right, the date or time is not: say which check fails
        year, month, day, hour, minute, second = (int(g or d) for g, d in zip(
            plain.groups(), (0, 0, 0, 12, 0, 0)))
        _koravin.epoch_of(year, month, day, hour, minute, second)
    raise Error(f"{text!r} is not an ISO date or time such as 2024-03-01 or "
                f"2024-03-01T12:00:00")


def epoch_of(when: Union[float, int, str, _datetime.date, _datetime.datetime]) -> float:
    """The decimal-year epoch of a time of determination in UTC.

    ``when`` is a decimal year (returned as it is), a ``datetime`` (UTC; an aware one is
    converted to UTC), a ``date`` (at 12:00:00, as the command line's default time) or an
    ISO text (``2024-03-01``, ``2024-03-01T12:00:00``, ``...Z``). The epoch is computed as
    the command line computes it from ``--date`` and ``--time``: each day is 1/365 or 1/366
    of its year. Fractions of a second are added to the whole seconds' epoch.

    Epochs run from 15 October 1582 00:00:00 (1582.786301369863), the first day of the
    Gregorian calendar, to the end of 9999, as the command line's dates; Error is raised for
    a decimal year outside them (a Unix time, an MJD, a year before the calendar).
    """
    if isinstance(when, bool):
        raise Error("an epoch is a decimal year, a datetime or an ISO text, not a bool")
    if isinstance(when, (int, float, _np.floating, _np.integer)):
        try:
            epoch = float(when)
        except OverflowError:  # an int beyond every float
            raise Error(f"the epoch, an integer of {len(str(abs(when)))} digits, is no decimal "
                        f"year of determination") from None
        if not _np.isfinite(epoch):
            raise Error(f"the epoch {epoch} is not a finite number")
        return _koravin.check_epoch(epoch)
    if isinstance(when, str):
        when = _parse_iso(when)
    if not isinstance(when, (_datetime.date, _datetime.datetime)):
        raise Error(f"an epoch is a decimal year, a datetime or an ISO text, "
                    f"not {type(when).__name__}")
    *fields, microsecond = _utc_fields(when)
    epoch = _koravin.epoch_of(*fields)
    if microsecond:
        days = 366 if _is_leap(fields[0]) else 365
        epoch += microsecond / 1e6 / 86400.0 / days
    return epoch


def _is_leap(year: int) -> bool:
    return year % 4 == 0 and (year % 100 != 0 or year % 400 == 0)


def _form(name: str, choices: Sequence[str], option: str) -> str:
    if not isinstance(name, str) or name.lower() not in choices:
        raise Error(f"{option} takes {', '.join(repr(c) for c in choices)}, not {name!r}")
    return name.lower()


def _forms(source: str, target: str, etrs_coordinates: Optional[str],
           etrs_height: Optional[str], from_coordinates: Optional[str],
           from_height: Optional[str], to_coordinates: Optional[str],
           to_height: Optional[str]) -> Tuple[Optional[str], ...]:
    """The eight form options checked by name and named once; None where not given."""
    given = {"etrs_coordinates": etrs_coordinates, "etrs_height": etrs_height,
             "from_coordinates": from_coordinates, "from_height": from_height,
             "to_coordinates": to_coordinates, "to_height": to_height}
    for option, value in given.items():
        if value is not None:
            given[option] = _form(value, _HEIGHTS if option.endswith("height") else _FORMS,
                                  option)
    if source in _ETRS and target in _ETRS:
        for option in ("etrs_coordinates", "etrs_height"):
            if given[option] is not None:
                raise Error(f"{option} names the ETRS89 side of a transformation with an ITRF; "
                            f"with ETRS89 on both sides give from_coordinates, from_height, "
                            f"to_coordinates and to_height")
    else:
        side = "from" if source in _ETRS else "to"
        for what in ("coordinates", "height"):
            if given[f"etrs_{what}"] is not None and given[f"{side}_{what}"] is not None:
                raise Error(f"etrs_{what} and {side}_{what} both name the {what} of the "
                            f"ETRS89 side; give one")
    return tuple(given.values())


def _frame(name: Any) -> str:
    if not isinstance(name, str):
        raise Error(f"a frame is a name such as 'D96-17' or 'ITRF2020', not {name!r}")
    return _koravin.frame_name(name)


def _numbers(value: Any, name: str) -> _np.ndarray:
    """``value`` as a numpy array of real numbers (no copy where it already is one)."""
    try:
        array = _np.asarray(value)
    except (ValueError, TypeError) as error:
        raise Error(f"{name} is not an array of numbers: {error}") from None
    if array.dtype.kind not in "fiu" or array.dtype == _np.bool_:
        raise Error(f"{name} must hold real numbers, not {array.dtype}")
    return array


class Transformer:
    """A transformation between an ETRS89 realization and an ITRS one, or between two ETRS89 ones.

    ``source`` and ``target`` are frame names as the command line takes them, in any letter
    case: ``D96-17`` or ``D17`` on one side, ``ITRF2000``, ``ITRF2005``, ``ITRF2008``,
    ``ITRF2014`` or ``ITRF2020`` on the other; the pair gives the direction.

    ``epoch`` is the time of determination: a decimal year, a ``datetime`` (UTC), a ``date``
    or an ISO text (see ``epoch_of``); without it every ``transform`` needs an ``epoch``.

    ``etrs_coordinates`` is the form of the ETRS89 side (the input when it is the source, the
    output when it is the target): ``"xyz"`` geocentric X, Y, Z in metres (the default),
    ``"geographic"`` latitude and longitude in degrees and a height, or ``"tm"`` D96/TM
    easting and northing and a height in metres (D96-17 only). ``etrs_height`` says which
    height stands beside them: ``"ellipsoidal"`` h on GRS80 (the default) or ``"svs2010"``
    the normal height H (D96-17 only, SLO-VRP2016/Koper, (c) GURS, CC BY 4.0).

    ``source`` and ``target`` may both be ETRS89 realizations: a conversion without ITRS
    (D17 <-> D96-17 by the chain's constant similarity, or from one form to another), where
    no time takes part (no ``epoch``) and velocities are kept as they are. Each side's form
    is then given by ``from_coordinates``, ``from_height``, ``to_coordinates`` and
    ``to_height`` (the same names as above; defaults ``"xyz"``, ``"ellipsoidal"``), and the
    two sides must differ. With an ITRF these may name the ETRS89 side's form instead of
    ``etrs_coordinates`` and ``etrs_height`` (not both); the ITRS side is X, Y, Z.
    """

    def __init__(self, source: str, target: str, epoch: Any = None,
                 etrs_coordinates: Optional[str] = None, etrs_height: Optional[str] = None,
                 *, from_coordinates: Optional[str] = None, from_height: Optional[str] = None,
                 to_coordinates: Optional[str] = None, to_height: Optional[str] = None) -> None:
        self.source = _frame(source)
        self.target = _frame(target)
        self.epoch = None if epoch is None else epoch_of(epoch)
        forms = _forms(self.source, self.target, etrs_coordinates, etrs_height,
                       from_coordinates, from_height, to_coordinates, to_height)
        (self.etrs_coordinates, self.etrs_height, self.from_coordinates, self.from_height,
         self.to_coordinates, self.to_height) = forms
        self._core = _koravin.Transformer(self.source, self.target, self.epoch, *forms)

    def __repr__(self) -> str:
        options = "".join(f", {name}={value!r}" for name, value in (
            ("epoch", self.epoch), ("etrs_coordinates", self.etrs_coordinates),
            ("etrs_height", self.etrs_height), ("from_coordinates", self.from_coordinates),
            ("from_height", self.from_height), ("to_coordinates", self.to_coordinates),
            ("to_height", self.to_height)) if value is not None)
        return f"Transformer({self.source!r}, {self.target!r}{options})"

    def to_proj(self) -> str:
        """The transformation as one PROJ pipeline (``+proj=pipeline +step ...``).

        For ``cct``, ``cs2cs``, ``ogr2ogr -ct``, pyproj and QGIS: the same steps in the same
        order for points at rest in ETRF2000 (a pipeline carries no velocities). The epoch
        is each coordinate's fourth component, not the transformer's, so one pipeline
        serves every date. SVS2010 heights need PROJ's grid si_gurs_SLO-VRP2016-Koper.tif.
        """
        return self._core.proj_pipeline()

    def transform(self, x: Any, y: Any, z: Any, vx: Any = None, vy: Any = None, vz: Any = None,
                  epoch: Any = None, *, inplace: bool = False, errcheck: bool = False
                  ) -> Tuple[Any, ...]:
        """Transforms points; returns ``(x, y, z)``, or ``(x, y, z, vx, vy, vz)`` with velocities.

        ``x``, ``y``, ``z`` (and ``vx``, ``vy``, ``vz`` in m/yr, all three or none) are
        scalars, sequences or numpy arrays of one shape, of any real dtype and any strides;
        the results are float64 arrays of that shape (floats for scalars). Given velocities
        are transformed with the positions, as a file's with ``--velocities file``, and a
        point whose velocity exceeds 1 m/yr is not transformed; without them the points are
        at rest in ETRF2000.

        ``epoch`` overrides the transformer's: one epoch (as in ``Transformer``) or an array
        of decimal years, one per point; a point whose epoch lies outside the calendar (see
        ``epoch_of``) is not transformed.

        With ``inplace=True`` the arrays given, float64 and C-contiguous, receive the results
        and are returned. A point outside the domain (or with no value in the ETRS89 form,
        or with its epoch outside the calendar) becomes NaN in every result; with
        ``errcheck=True`` Error is raised instead (the arrays of ``inplace=True`` then hold
        the transformed points and the others as they were). The computation runs with the
        GIL released; Ctrl-C raises KeyboardInterrupt within a moment (the arrays of
        ``inplace=True`` then hold the points transformed so far and the others as they
        were).
        """
        arrays = [_numbers(x, "x"), _numbers(y, "y"), _numbers(z, "z")]
        given = [v is not None for v in (vx, vy, vz)]
        if any(given) and not all(given):
            raise Error("give all three velocities vx, vy, vz or none")
        if all(given):
            arrays += [_numbers(vx, "vx"), _numbers(vy, "vy"), _numbers(vz, "vz")]
        names = ("x", "y", "z", "vx", "vy", "vz")
        shape = arrays[0].shape
        for name, array in zip(names, arrays):
            if array.shape != shape:
                raise Error(f"{name} has the shape {array.shape}, x has {shape}")

        epochs = None
        if epoch is not None:
            if isinstance(epoch, (str, _datetime.date)) or _np.ndim(epoch) == 0:
                single = epoch_of(epoch)
                epochs = _np.full(shape, single, dtype=_np.float64)
            else:
                epochs = _numbers(epoch, "epoch")
                if epochs.shape != shape:
                    raise Error(f"epoch has the shape {epochs.shape}, x has {shape}")
                epochs = _np.ascontiguousarray(epochs, dtype=_np.float64)
        elif self.epoch is None and not (self.source in _ETRS and self.target in _ETRS):
            raise Error("no epoch: give the Transformer an epoch or transform(epoch=...)")

        if inplace:
            for name, value, array in zip(names, (x, y, z, vx, vy, vz), arrays):
                if not (isinstance(value, _np.ndarray) and value.dtype == _np.float64
                        and value.flags.c_contiguous and value.flags.writeable):
                    raise Error(f"inplace=True needs {name} as a writable float64 "
                                f"C-contiguous numpy array")
            if len({id(a) for a in arrays}) != len(arrays):
                raise Error("inplace=True needs a distinct array for each coordinate")
            outputs = arrays
        else:
            # Read where they stand when they are float64 and C-contiguous (else a float64
            # copy); the results go into new arrays, the only copy made.
            arrays = [_np.ascontiguousarray(a, dtype=_np.float64) for a in arrays]
            outputs = [_np.empty(shape, dtype=_np.float64) for _ in arrays]
        flat_in = [a.reshape(-1) for a in arrays]  # views of C-contiguous arrays
        flat = [o.reshape(-1) for o in outputs]
        while len(flat_in) < 6:
            flat_in.append(None)
        transformed, codes = self._core.transform_arrays(
            *flat_in, None if epochs is None else epochs.reshape(-1), flat)
        if transformed != codes.size:
            outside = codes != 0
            if errcheck:
                first = int(_np.flatnonzero(outside)[0])
                why = {2: "velocity beyond 1 m/yr", 4: "epoch outside the calendar"}.get(
                    int(codes[first]), "position outside the domain")
                raise Error(f"{int(outside.sum())} of {outside.size} points were not transformed; "
                            f"the first at index {first} ({why})")
            for array in flat:
                array[outside] = _np.nan
        if shape == ():
            return tuple(float(o) for o in outputs)
        return tuple(outputs)


class FileRun(NamedTuple):
    """What a run of ``transform_file`` did."""

    status: str                     #: "completed", "refused" or "failed"
    outputs: Tuple[str, ...]        #: the files put in place: output, VEL output, report
    points: int                     #: points read: transformed, copied or left out
    outside: int                    #: points outside the domain, copied as read
    bad_lines: int                  #: lines with an unsuitable number of elements
    messages: Tuple[Tuple[str, str, str], ...]  #: (kind, caption, text), in Slovenian
    warnings: Tuple[str, ...]       #: the texts of the warnings
    #: points without a value in the output's form, left out of it (the sides' forms differ)
    omitted: int = 0


def _path_bytes(path: Any, name: str) -> bytes:
    """A path as the system's bytes (``os.fsencode``); Error for a text that has none."""
    try:
        return _os.fsencode(path)
    except UnicodeEncodeError as error:
        raise Error(f"{name} {path!r} is no file name of this system: {error}") from None


_PathLike = Union[str, bytes, "_os.PathLike[str]", "_os.PathLike[bytes]"]


def transform_file(path: _PathLike, source: str = "D96-17", target: str = "ITRF2014", *,
                   date: Any = None, velocities: str = "zero",
                   etrs_coordinates: Optional[str] = None, etrs_height: Optional[str] = None,
                   from_coordinates: Optional[str] = None, from_height: Optional[str] = None,
                   to_coordinates: Optional[str] = None, to_height: Optional[str] = None,
                   output_dir: Optional[_PathLike] = None,
                   check: bool = True) -> FileRun:
    """Runs a file (.csv, .txt, .prn, .xyz, .asc, .crd) exactly as ``koravin-cli`` does.

    The same checks, the same output file and report (beside the input, or in the existing
    folder ``output_dir``), the same messages, here returned in a ``FileRun`` instead of
    printed. ``date`` is the time of determination, a ``datetime`` (UTC), a ``date`` (at
    12:00:00) or an ISO text; None: today at 12:00:00, as the command line without
    ``--date``. ``velocities`` is ``"zero"`` (at rest in ETRF2000) or ``"file"``. The forms
    are named as for ``Transformer``; with ETRS89 on both sides no ``date`` is given.

    ``path`` and ``output_dir`` are texts, bytes or path objects, as ``os`` takes them;
    the paths in ``outputs`` are texts (``os.fsdecode`` of the system's bytes).

    A run that is refused or fails raises Error with its messages when ``check`` is true
    (the default); with ``check=False`` it is returned with its status. Ctrl-C ends the run
    as the command line's does, within a moment: nothing is put in place (the previous
    outputs stay as they were) and KeyboardInterrupt is raised.
    """
    fields = None
    if date is not None:
        if isinstance(date, str):
            date = _parse_iso(date)
        if not isinstance(date, (_datetime.date, _datetime.datetime)):
            raise Error(f"date is a datetime, a date or an ISO text, not {type(date).__name__}")
        *whole, microsecond = _utc_fields(date)
        if microsecond:
            raise Error("a file's time of determination has whole seconds")
        fields = tuple(whole)
    velocity_source = _form(velocities, ("zero", "file"), "velocities")
    source, target = _frame(source), _frame(target)
    forms = _forms(source, target, etrs_coordinates, etrs_height, from_coordinates,
                   from_height, to_coordinates, to_height)
    result = _koravin.run_file(
        _path_bytes(path, "path"), source, target, fields, velocity_source == "file", *forms,
        b"" if output_dir is None else _path_bytes(output_dir, "output_dir"))
    run = FileRun(result["status"], tuple(map(_os.fsdecode, result["outputs"])),
                  result["points"], result["outside"], result["bad_lines"],
                  tuple(result["messages"]),
                  tuple(text for kind, _, text in result["messages"] if kind == "warning"),
                  result["omitted"])
    if check and run.status != "completed":
        texts = "; ".join(f"{caption}: {text}" for _, caption, text in run.messages)
        raise Error(f"the run of {_os.fsdecode(_os.fspath(path))} was {run.status}: {texts}")
    return run
