"""Type hints of the package koravin (see its docstrings)."""

import datetime
import os
from typing import Any, NamedTuple, Optional, Sequence, Tuple, Union, overload

import numpy as np
import numpy.typing as npt

_Epoch = Union[float, int, str, datetime.date, datetime.datetime]
_Numbers = Union[float, Sequence[float], npt.ArrayLike]
_Path = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]

class Error(ValueError): ...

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
    def __init__(self, source: str, target: str, epoch: Optional[_Epoch] = ...,
                 etrs_coordinates: Optional[str] = ..., etrs_height: Optional[str] = ...,
                 *, from_coordinates: Optional[str] = ..., from_height: Optional[str] = ...,
                 to_coordinates: Optional[str] = ..., to_height: Optional[str] = ...) -> None: ...
    def to_proj(self) -> str: ...
    def transform(self, x: _Numbers, y: _Numbers, z: _Numbers, vx: Optional[_Numbers] = ...,
                  vy: Optional[_Numbers] = ..., vz: Optional[_Numbers] = ...,
                  epoch: Union[None, _Epoch, npt.ArrayLike] = ..., *, inplace: bool = ...,
                  errcheck: bool = ...) -> Tuple[Any, ...]: ...

class FileRun(NamedTuple):
    status: str
    outputs: Tuple[str, ...]
    points: int
    outside: int
    bad_lines: int
    messages: Tuple[Tuple[str, str, str], ...]
    warnings: Tuple[str, ...]
    omitted: int = ...

def transform_file(path: _Path, source: str = ..., target: str = ..., *,
                   date: Union[None, str, datetime.date, datetime.datetime] = ...,
                   velocities: str = ..., etrs_coordinates: Optional[str] = ...,
                   etrs_height: Optional[str] = ..., from_coordinates: Optional[str] = ...,
                   from_height: Optional[str] = ..., to_coordinates: Optional[str] = ...,
                   to_height: Optional[str] = ..., output_dir: Optional[_Path] = ...,
                   check: bool = ...) -> FileRun: ...
