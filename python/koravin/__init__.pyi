"""Type hints of the package koravin (see its docstrings).

The geographic form is returned (and taken) as latitude, longitude, height, in that order.
"""

import datetime
import enum
import os
from typing import Any, NamedTuple, Optional, Sequence, Tuple, Union, overload

import numpy as np
import numpy.typing as npt

_Epoch = Union[float, int, str, datetime.date, datetime.datetime, np.datetime64]
_Frame = Union[str, int]  # a name or an EPSG code ("EPSG:9988" or 9988)
_Numbers = Union[float, Sequence[float], npt.ArrayLike]
_Path = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]

__version__: str

class Error(ValueError): ...

class Status(enum.IntEnum):
    TRANSFORMED = 0
    OUTSIDE_DOMAIN = 1
    VELOCITY_IMPLAUSIBLE = 2
    OUTSIDE_DOMAIN_AND_VELOCITY_IMPLAUSIBLE = 3
    EPOCH_OUT_OF_RANGE = 4
    OUTSIDE_GEOID_GRID = 5
    BEYOND_TM_ZONE = 6
    NOT_A_NUMBER = 7
    @property
    def reason(self) -> str: ...

def epoch_of(when: _Epoch) -> float: ...

class Transformer:
    source: str
    target: str
    epoch: Optional[float]
    etrs_coordinates: Optional[str]
    etrs_height: Optional[str]
    from_coordinates: Optional[str]
    from_height: Optional[str]
    to_coordinates: Optional[str]
    to_height: Optional[str]
    def __init__(self, source: _Frame, target: _Frame, epoch: Optional[_Epoch] = ...,
                 etrs_coordinates: Optional[str] = ..., etrs_height: Optional[str] = ...,
                 *, from_coordinates: Optional[str] = ..., from_height: Optional[str] = ...,
                 to_coordinates: Optional[str] = ..., to_height: Optional[str] = ...) -> None: ...
    def to_proj(self) -> str: ...
    def transform(self, x: _Numbers, y: _Numbers, z: _Numbers, vx: Optional[_Numbers] = ...,
                  vy: Optional[_Numbers] = ..., vz: Optional[_Numbers] = ...,
                  epoch: Union[None, _Epoch, npt.ArrayLike] = ..., *, inplace: bool = ...,
                  errcheck: bool = ..., return_status: bool = ...) -> Tuple[Any, ...]: ...
    def jacobian(self, x: _Numbers, y: _Numbers, z: _Numbers, vx: Optional[_Numbers] = ...,
                 vy: Optional[_Numbers] = ..., vz: Optional[_Numbers] = ...,
                 epoch: Union[None, _Epoch, npt.ArrayLike] = ..., *,
                 errcheck: bool = ...) -> npt.NDArray[np.float64]: ...
    def transform_covariance(self, cov: npt.ArrayLike, x: _Numbers, y: _Numbers, z: _Numbers,
                             vx: Optional[_Numbers] = ..., vy: Optional[_Numbers] = ...,
                             vz: Optional[_Numbers] = ...,
                             epoch: Union[None, _Epoch, npt.ArrayLike] = ..., *,
                             errcheck: bool = ...) -> npt.NDArray[np.float64]: ...

class FileRun(NamedTuple):
    status: str
    outputs: Tuple[str, ...]
    points: int
    outside: int
    bad_lines: int
    messages: Tuple[Tuple[str, str, str], ...]
    warnings: Tuple[str, ...]
    omitted: int = ...

def transform_file(path: _Path, source: _Frame = ..., target: _Frame = ..., *,
                   date: Union[None, str, datetime.date, datetime.datetime] = ...,
                   velocities: str = ..., etrs_coordinates: Optional[str] = ...,
                   etrs_height: Optional[str] = ..., from_coordinates: Optional[str] = ...,
                   from_height: Optional[str] = ..., to_coordinates: Optional[str] = ...,
                   to_height: Optional[str] = ..., output_dir: Optional[_Path] = ...,
                   check: bool = ...) -> FileRun: ...
