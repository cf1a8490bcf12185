import decimal
import os
from typing import Iterable, Iterator, Optional, Union

import numpy

__version__: str

Value = Union[str, int, float, decimal.Decimal]

class CalcFault(ArithmeticError):
    kind: str
    formula: str
    def __init__(self, message: str, kind: str, formula: str) -> None: ...

class Parameters:
    def __init__(self, *, fl: Value, fh: Value, step: Value, f0: Value, fref: Value, fosc: Value,
                 dac_gain: Value) -> None: ...
    @classmethod
    def from_ini(cls, path: Union[str, os.PathLike[str]]) -> Parameters: ...
    @property
    def fl(self) -> str: ...
    @property
    def fh(self) -> str: ...
    @property
    def step(self) -> str: ...
    @property
    def f0(self) -> str: ...
    @property
    def fref(self) -> str: ...
    @property
    def fosc(self) -> str: ...
    @property
    def dac_gain(self) -> str: ...

class Channel:
    wanted: str
    R: int
    N: int
    P: int
    S: int
    C: int
    G: int
    Rt: str
    St: str
    Pt: str
    Ct: str
    Gt: str
    achieved: float
    achieved_text: str
    mismatch: bool
    error: Optional[str]
    error_ppm: Optional[str]
    summary: str

def calculate(p: Parameters, wanted: Value) -> Channel: ...

class Table:
    @property
    def columns(self) -> tuple[str, ...]: ...
    def __len__(self) -> int: ...
    def __getitem__(self, column: str) -> numpy.ndarray: ...
    def __contains__(self, column: object) -> bool: ...
    def __iter__(self) -> Iterator[str]: ...

def band(p: Parameters, *, max_channels: int = ..., threads: int = ...) -> Table: ...
def plan(p: Parameters, wanted: Iterable[Value], *, threads: int = ...) -> Table: ...

class Decoded:
    set: str
    N: int
    achieved: Optional[str]
    problems: list[str]

def decode(p: Parameters, registers: str) -> Decoded: ...

class VerifyReport:
    lines: list[str]
    exit_status: int
    def __bool__(self) -> bool: ...

def verify(path: Union[str, os.PathLike[str]], p: Parameters, band: bool = ..., *, threads: int = ...) -> VerifyReport: ...
