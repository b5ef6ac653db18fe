"""KORAVIN: coordinates between Slovenia's ETRS89 realizations and the ITRS realizations.

The geographic form is returned (and taken) as latitude, longitude, height, in that order.

Transforms coordinates between the ETRS89 realizations of Slovenia (D96-17, D17) and the
ITRS realizations ITRF2000, ITRF2005, ITRF2008, ITRF2014 and ITRF2020 through the
time-dependent EUREF and IERS Helmert chain, with velocities and per-point epochs, over
numpy arrays. The numbers are those of the command line ``koravin-cli`` to the last bit.

>>> import koravin
>>> t = koravin.Transformer("ITRF2020", "D96-17", epoch="2024-03-01T12:00:00")
>>> x, y, z = t.transform(4292612.9106, 1113638.8614, 4569213.5490)

``transform_file`` runs a file exactly as ``koravin-cli`` does and returns what happened.
Errors are raised as ``koravin.Error``, a ``ValueError``; a missing or unreadable input file
as ``FileNotFoundError`` or ``PermissionError``, as ``open`` raises them.

``transform(..., return_status=True)`` also returns each point's ``koravin.Status``;
``jacobian`` and ``transform_covariance`` carry covariances through the chain.

The SVS2010 heights use the quasi-geoid SLO-VRP2016/Koper, (c) GURS, CC BY 4.0.
"""

from __future__ import annotations

import datetime as _datetime
import enum as _enum
import os as _os
import re as _re
import stat as _stat
from typing import Any, NamedTuple, Optional, Sequence, Tuple, Union

import numpy as _np

from . import _koravin

__all__ = ["Error", "FileRun", "Status", "Transformer", "__version__", "epoch_of",
           "transform_file"]

__version__: str = _koravin.version  #: the version of koravin-cli built with this package

Error = _koravin.Error
Error.__doc__ = "An argument KORAVIN cannot use; a ValueError with an English text."
Error.__module__ = "koravin"



class Status(_enum.IntEnum):
    """What became of a point (``transform(..., return_status=True)``)."""

    TRANSFORMED = 0
    OUTSIDE_DOMAIN = 1  #: longitude -32..70 deg, latitude 34..82 deg, height -100..100 km
    VELOCITY_IMPLAUSIBLE = 2  #: a velocity component beyond 1 m/yr
    OUTSIDE_DOMAIN_AND_VELOCITY_IMPLAUSIBLE = 3
    EPOCH_OUT_OF_RANGE = 4  #: its own epoch outside 1582-10-15 .. 9999 (see ``epoch_of``)
    OUTSIDE_GEOID_GRID = 5  #: SVS2010 heights where SLO-VRP2016/Koper has no value
    BEYOND_TM_ZONE = 6  #: D96/TM coordinates beyond 3.5 deg of 15 deg E
    NOT_A_NUMBER = 7  #: a coordinate, velocity or epoch that is NaN or infinite

    @property
    def reason(self) -> str:
        """The reason in words, as ``errcheck=True`` gives it."""
        return _REASONS[self]


_REASONS = {
    Status.TRANSFORMED: "transformed",
    Status.OUTSIDE_DOMAIN: "position outside the domain",
    Status.VELOCITY_IMPLAUSIBLE: "velocity beyond 1 m/yr",
    Status.OUTSIDE_DOMAIN_AND_VELOCITY_IMPLAUSIBLE:
        "position outside the domain and velocity beyond 1 m/yr",
    Status.EPOCH_OUT_OF_RANGE: "epoch outside the calendar",
    Status.OUTSIDE_GEOID_GRID: "outside the quasi-geoid's grid",
    Status.BEYOND_TM_ZONE: "beyond the D96/TM zone",
    Status.NOT_A_NUMBER: "not a number",
}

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
    if isinstance(when, _np.datetime64):
        epoch = float(_datetime64_epochs(_np.asarray(when)))
        if _np.isnan(epoch):
            raise Error("the epoch is NaT, not a time")
        return _koravin.check_epoch(epoch)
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


def _is_leap(year: Any) -> Any:
    return (year % 4 == 0) & ((year % 100 != 0) | (year % 400 == 0))


def _datetime64_epochs(times: _np.ndarray) -> _np.ndarray:
    """Decimal years of numpy datetime64 values (UTC), each bit for bit ``epoch_of`` of the
    same time as a ``datetime``: whole seconds as the command line computes them, the fraction
    of a second added. Days (unit D) are at 12:00:00 as ``date``s; NaT gives NaN."""
    unit = _np.datetime_data(times.dtype)[0]
    fine = unit in ("ns", "ps", "fs", "as")
    per_second = 10**9 if fine else 10**6
    ticks = times.astype("datetime64[ns]" if fine else "datetime64[us]")
    if unit == "D":
        ticks = ticks + _np.timedelta64(12, "h")
    years = ticks.astype("datetime64[Y]")
    days = ticks.astype("datetime64[D]")
    year = years.astype(_np.int64) + 1970
    day_of_year = (days - years.astype("datetime64[D]")).astype(_np.int64) + 1
    in_day = (ticks - days.astype(ticks.dtype)).astype(_np.int64)
    whole, fraction = _np.divmod(in_day, per_second)
    hour, rest = _np.divmod(whole, 3600)
    minute, second = _np.divmod(rest, 60)
    length = 365 + _is_leap(year).astype(_np.int64)
    # The command line's order of operations (calendar/determination_time.cpp).
    epoch = second / 60.0
    epoch = epoch + minute
    epoch = epoch / 60.0
    epoch = epoch + hour
    epoch = epoch / 24.0
    epoch = epoch + (day_of_year - 1)
    epoch = epoch / length
    epoch = epoch + year
    epoch = _np.where(fraction != 0, epoch + fraction / float(per_second) / 86400.0 / length,
                      epoch)
    return _np.where(_np.isnat(times), _np.nan, epoch)


def _epochs(epoch: Any, shape: Tuple[int, ...]) -> _np.ndarray:
    """Per-point epochs as float64 decimal years of ``shape``: from decimal years, numpy
    datetime64 or pandas datetimes (naive: UTC), or any mix of what ``epoch_of`` takes; a
    missing one (NaN, NaT, None) is NaN, its point then not a number."""
    dates = getattr(epoch, "dt", epoch)  # a pandas Series' accessor, or an index itself
    if getattr(dates, "tz", None) is not None:  # pandas, aware: to UTC, then naive
        in_utc = dates.tz_convert("UTC")
        epoch = getattr(in_utc, "dt", in_utc).tz_localize(None)
    try:
        array = _np.asarray(epoch)
    except (ValueError, TypeError) as error:
        raise Error(f"epoch is not an array of epochs: {error}") from None
    if array.shape != shape:
        raise Error(f"epoch has the shape {array.shape}, x has {shape}")
    if array.dtype.kind == "M":
        return _datetime64_epochs(array)
    if array.dtype.kind in "fiu" and array.dtype != _np.bool_:
        return _np.ascontiguousarray(array, dtype=_np.float64)
    if array.dtype.kind not in "OUS":
        raise Error(f"epoch must hold decimal years, datetimes or ISO texts, not {array.dtype}")

    def one(value: Any) -> float:
        if value is None or (isinstance(value, float) and value != value):
            return _np.nan
        if isinstance(value, _datetime.datetime) and value != value:  # pandas' NaT
            return _np.nan
        if isinstance(value, bytes):
            value = value.decode("ascii", "replace")
        if isinstance(value, (float, int, _np.floating, _np.integer)):
            return float(value)  # a decimal year, judged per point
        return epoch_of(value)

    return _np.array([one(value) for value in array.reshape(-1)],
                     dtype=_np.float64).reshape(shape)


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


# Frames by the EPSG code of their geocentric CRS, where the EPSG dataset has one for the
# frame itself (D17 holds ETRF2000 coordinates), and D96-17's plane coordinates by the
# code of D96/TM (Slovenia 1996 / Slovene National Grid): (frame, coordinate form).
_EPSG = {
    4919: ("ITRF2000", None), 4896: ("ITRF2005", None), 5332: ("ITRF2008", None),
    7789: ("ITRF2014", None), 9988: ("ITRF2020", None), 7930: ("D17", None),
    3794: ("D96-17", "tm"),
}
_EPSG_TEXT = _re.compile(r"epsg:(\d+)", _re.IGNORECASE)


def _frame_and_form(name: Any) -> Tuple[str, Optional[str]]:
    """The frame's name as KORAVIN writes it and the coordinate form an EPSG code implies."""
    if isinstance(name, (int, _np.integer)) and not isinstance(name, bool):
        name = f"EPSG:{int(name)}"
    if not isinstance(name, str):
        raise Error(f"a frame is a name such as 'D96-17' or 'ITRF2020' or an EPSG code such "
                    f"as 'EPSG:9988', not {name!r}")
    code = _EPSG_TEXT.fullmatch(name.strip())
    if code:
        known = _EPSG.get(int(code.group(1)))
        if known is None:
            codes = ", ".join(f"EPSG:{c} ({f}{' D96/TM' if t else ''})"
                              for c, (f, t) in _EPSG.items())
            raise Error(f"{name} names no frame of KORAVIN: {codes}")
        return known
    return _koravin.frame_name(name), None


def _frame(name: Any) -> str:
    return _frame_and_form(name)[0]


def _epsg_form(source: Any, target: Any, forms: dict) -> Tuple[str, str]:
    """The two frames by name; the D96/TM form an EPSG code implies put into ``forms`` (the
    keyword arguments of the forms) as that side's coordinates, refused when they name
    another."""
    frames = []
    for side, name in (("from", source), ("to", target)):
        frame, coordinates = _frame_and_form(name)
        frames.append(frame)
        if coordinates is None:
            continue
        named = {option: forms[option] for option in (f"{side}_coordinates", "etrs_coordinates")
                 if forms[option] is not None}
        for option, value in named.items():
            if str(value).lower() != coordinates:
                raise Error(f"{name} is D96/TM ({coordinates!r}), but {option} is {value!r}")
        if not named:
            forms[f"{side}_coordinates"] = coordinates
    return frames[0], frames[1]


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
    ``ITRF2014`` or ``ITRF2020`` on the other; the pair gives the direction. They may be
    EPSG codes (``"EPSG:9988"`` or ``9988``) of the frames' geocentric CRSs: ITRF2000 4919,
    ITRF2005 4896, ITRF2008 5332, ITRF2014 7789, ITRF2020 9988, D17 7930 (ETRF2000), and
    D96-17 in D96/TM coordinates 3794.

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
        named = {"etrs_coordinates": etrs_coordinates, "from_coordinates": from_coordinates,
                 "to_coordinates": to_coordinates}
        self.source, self.target = _epsg_form(source, target, named)
        self.epoch = None if epoch is None else epoch_of(epoch)
        forms = _forms(self.source, self.target, named["etrs_coordinates"], etrs_height,
                       named["from_coordinates"], from_height, named["to_coordinates"],
                       to_height)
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

    def _points(self, x: Any, y: Any, z: Any, vx: Any, vy: Any, vz: Any, epoch: Any
                ) -> Tuple[list, Tuple[int, ...], Optional[_np.ndarray]]:
        """The coordinates as arrays of one shape, that shape and the per-point epochs."""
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
                single = epoch_of(epoch[()] if isinstance(epoch, _np.ndarray) else epoch)
                epochs = _np.full(shape, single, dtype=_np.float64)
            else:
                epochs = _epochs(epoch, shape)
        elif self.epoch is None and not (self.source in _ETRS and self.target in _ETRS):
            raise Error("no epoch: give the Transformer an epoch or transform(epoch=...)")

        return arrays, shape, epochs

    def _not_transformed(self, codes: _np.ndarray, shape: Tuple[int, ...]) -> None:
        """Raises Error naming the first point not transformed and its reason."""
        outside = codes != 0
        first = int(_np.flatnonzero(outside)[0])
        index = first if len(shape) <= 1 else tuple(
            int(i) for i in _np.unravel_index(first, shape))
        raise Error(f"{int(outside.sum())} of {outside.size} points were not transformed; "
                    f"the first at index {index} ({Status(int(codes[first])).reason})")

    def _matrices(self, x: Any, y: Any, z: Any, vx: Any, vy: Any, vz: Any, epoch: Any,
                  errcheck: bool, covariances: Any = None) -> _np.ndarray:
        arrays, shape, epochs = self._points(x, y, z, vx, vy, vz, epoch)
        flat = [_np.ascontiguousarray(a, dtype=_np.float64).reshape(-1) for a in arrays]
        while len(flat) < 6:
            flat.append(None)
        size = 6 if len(arrays) == 6 else 3
        given = None
        if covariances is not None:
            given = _numbers(covariances, "cov")
            if given.shape == (size, size):  # one covariance for every point
                given = _np.broadcast_to(given, shape + (size, size))
            if given.shape != shape + (size, size):
                raise Error(f"cov has the shape {given.shape}, the points need "
                            f"{shape + (size, size)}")
            given = _np.ascontiguousarray(given, dtype=_np.float64).reshape(-1, size, size)
        transformed, codes, matrices = self._core.matrix_arrays(
            *flat, None if epochs is None else epochs.reshape(-1), given)
        if errcheck and transformed != codes.size:
            self._not_transformed(codes, shape)
        return matrices.reshape(shape + (size, size))

    def jacobian(self, x: Any, y: Any, z: Any, vx: Any = None, vy: Any = None, vz: Any = None,
                 epoch: Any = None, *, errcheck: bool = False) -> _np.ndarray:
        """The derivative of ``transform``'s outputs by its inputs at each point.

        Returns an array of the points' shape followed by (3, 3), or (6, 6) with velocities:
        row i, column j is d(output i) / d(input j), in the order x, y, z (vx, vy, vz) and
        the units of each side's form (degrees of latitude and longitude, metres, m/yr), the
        D96/TM projection and the SVS2010 heights (the quasi-geoid's gradient) included. The
        arguments are those of ``transform``; a point that is not transformed gets NaN
        throughout (with ``errcheck=True`` Error is raised instead).
        """
        return self._matrices(x, y, z, vx, vy, vz, epoch, errcheck)

    def transform_covariance(self, cov: Any, x: Any, y: Any, z: Any, vx: Any = None,
                             vy: Any = None, vz: Any = None, epoch: Any = None, *,
                             errcheck: bool = False) -> _np.ndarray:
        """Each point's covariance carried into the target's form: J C Jᵀ (see ``jacobian``).

        ``cov`` holds a (3, 3) covariance a point (the points' shape followed by (3, 3)), or
        (6, 6) with velocities, in the units of the source's form; one (3, 3) or (6, 6)
        matrix stands for every point. An ITRF2020 position with its covariance in m² gives,
        for D96-17 ``"tm"`` with ``"svs2010"`` heights, the covariance of e, n and H.
        """
        return self._matrices(x, y, z, vx, vy, vz, epoch, errcheck, cov)

    def transform(self, x: Any, y: Any, z: Any, vx: Any = None, vy: Any = None, vz: Any = None,
                  epoch: Any = None, *, inplace: bool = False, errcheck: bool = False,
                  return_status: bool = False) -> Tuple[Any, ...]:
        """Transforms points; returns ``(x, y, z)``, or ``(x, y, z, vx, vy, vz)`` with velocities.

        ``x``, ``y``, ``z`` (and ``vx``, ``vy``, ``vz`` in m/yr, all three or none) are
        scalars, sequences or numpy arrays of one shape, of any real dtype and any strides;
        the results are float64 arrays of that shape (floats for scalars). Given velocities
        are transformed with the positions, as a file's with ``--velocities file``, and a
        point whose velocity exceeds 1 m/yr is not transformed; without them the points are
        at rest in ETRF2000.

        ``epoch`` overrides the transformer's: one epoch (as in ``Transformer``, a numpy
        ``datetime64`` or pandas ``Timestamp`` too) or one per point: an array of decimal
        years, numpy ``datetime64`` values of any unit (UTC; a day's at 12:00:00), a pandas
        ``Series`` of datetimes (naive ones UTC), or a sequence of anything ``epoch_of``
        takes. A point whose epoch lies outside the calendar (see ``epoch_of``) is not
        transformed; a missing epoch (NaN, NaT, None) makes its point not a number.

        With ``inplace=True`` the arrays given, float64 and C-contiguous, receive the results
        and are returned. A point that is not transformed (outside the domain, with no value
        in the ETRS89 form, a velocity beyond 1 m/yr, its epoch outside the calendar, or a
        number that is NaN or infinite, as a missing value of a table) becomes NaN in every
        result, and the others are transformed; with ``errcheck=True`` Error is raised
        instead, naming the first such point's index and reason (the arrays of
        ``inplace=True`` then hold the transformed points and the others as they were).
        With ``return_status=True`` the results are followed by each point's ``Status``: a
        uint8 array of the points' shape holding the codes of ``Status`` (a ``Status`` for
        scalars). The computation runs with the GIL released, more than 100,000 points on
        every core of the machine (the same results as on one); Ctrl-C raises
        KeyboardInterrupt within a moment (the arrays of ``inplace=True`` then hold the
        points transformed so far and the others as they were).
        """
        arrays, shape, epochs = self._points(x, y, z, vx, vy, vz, epoch)
        names = ("x", "y", "z", "vx", "vy", "vz")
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
                self._not_transformed(codes, shape)
            for array in flat:
                array[outside] = _np.nan
        if shape == ():
            results: Tuple[Any, ...] = tuple(float(o) for o in outputs)
            return results + (Status(int(codes[0])),) if return_status else results
        if return_status:
            return tuple(outputs) + (codes.reshape(shape),)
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


def _check_readable(path: Any) -> None:
    """Raises what ``open`` raises for a file that is missing or cannot be read
    (FileNotFoundError, PermissionError); other files are the run's to judge."""
    try:
        status = _os.stat(path)
    except ValueError:  # a NUL in the path: the run refuses it with its own message
        return
    if _stat.S_ISREG(status.st_mode):
        with open(path, "rb"):
            pass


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

    ``source`` and ``target`` may be EPSG codes as for ``Transformer``. A run that is
    refused or fails raises Error with its messages when ``check`` is true (the default),
    and an input that is missing or cannot be read FileNotFoundError or PermissionError, as
    ``open`` raises them; with ``check=False`` the run is returned with its status. Ctrl-C ends the run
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
    named = {"etrs_coordinates": etrs_coordinates, "from_coordinates": from_coordinates,
             "to_coordinates": to_coordinates}
    source, target = _epsg_form(source, target, named)
    forms = _forms(source, target, named["etrs_coordinates"], etrs_height,
                   named["from_coordinates"], from_height, named["to_coordinates"], to_height)
    input_path = _path_bytes(path, "path")
    if check:
        _check_readable(path)
    result = _koravin.run_file(
        input_path, source, target, fields, velocity_source == "file", *forms,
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
