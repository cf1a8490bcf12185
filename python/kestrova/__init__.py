"""Kestrova's calculation in Python, digit for digit as the window and
kestrova-plan give it: the register values of a frequency-synthesised
oscillator for one wanted frequency (calculate), for a list or a whole band
as columns of numpy arrays (plan, band), register sets decoded back into
frequencies (decode) and plan files checked against the calculation (verify).

    >>> import kestrova
    >>> p = kestrova.Parameters(fl="900", fh="1000", step="0.5", f0="700",
    ...                         fref="10", fosc="950", dac_gain="2")
    >>> kestrova.calculate(p, "900.2").Ct
    '19C'

A value is taken as its text, as the window reads a box: a str exactly as it
stands, an int in decimal, a float as its shortest round-trip text (repr), a
Decimal as str() gives it.
"""
from __future__ import annotations

import decimal
import math
import os
from typing import Any, Iterable, Iterator, Optional, Union

import numpy

from . import _kestrova

__version__: str = _kestrova.VERSION

__all__ = [
    "CalcFault",
    "Channel",
    "Decoded",
    "Parameters",
    "Table",
    "VerifyReport",
    "band",
    "calculate",
    "decode",
    "plan",
    "verify",
    "__version__",
]

Value = Union[str, int, float, decimal.Decimal]


class CalcFault(ArithmeticError):
    """A calculation that stopped, as the window reports it.

    kind is "division by zero", "invalid operation" or "overflow"; formula
    the step where it arose ("R = Fref / Step", or "reading FL" for a text
    whose number is beyond the double range); str() the window's message.
    """

    def __init__(self, message: str, kind: str, formula: str) -> None:
        super().__init__(message)
        self.kind = kind
        self.formula = formula


def _text(value: Value, name: str) -> str:
    """The text a value stands for, as a box would hold it."""
    if isinstance(value, str):
        return value
    if isinstance(value, bool):
        raise TypeError(f"{name} must be a str, int, float or Decimal, not bool")
    if isinstance(value, int):
        try:
            return str(value)
        except ValueError as too_long:  # more digits than Python turns into text
            raise ValueError(f"{name}: {too_long}") from None
    if isinstance(value, float):
        if not math.isfinite(value):
            raise ValueError(f"{name} is {value!r}: a frequency or parameter is a finite number")
        return repr(value)
    if isinstance(value, decimal.Decimal):
        if not value.is_finite():
            raise ValueError(f"{name} is {value}: a frequency or parameter is a finite number")
        return str(value)
    raise TypeError(f"{name} must be a str, int, float or Decimal, not {type(value).__name__}")


class Parameters:
    """The synthesiser's fixed parameters, kept as the texts the window's
    boxes would hold: FL, FH, Step, F0, Fref, Fosc and DAC Gain. Immutable.
    """

    __slots__ = ("_texts",)
    _texts: tuple

    def __init__(self, *, fl: Value, fh: Value, step: Value, f0: Value, fref: Value, fosc: Value,
                 dac_gain: Value) -> None:
        given = dict(fl=fl, fh=fh, step=step, f0=f0, fref=fref, fosc=fosc, dac_gain=dac_gain)
        object.__setattr__(self, "_texts", tuple(_text(given[name], name) for name in _kestrova.PARAMETERS))

    @classmethod
    def from_ini(cls, path: Union[str, os.PathLike]) -> "Parameters":
        """The parameters of a settings file (Kestrova.INI), read by the
        window's own rules: its first seven lines, each UTF-8 or else
        Latin-1. Raises OSError (FileNotFoundError for a missing file) or
        ValueError for a file that is no settings file."""
        texts = _kestrova.read_ini(os.fspath(path))
        return cls(**dict(zip(_kestrova.PARAMETERS, texts)))

    def __setattr__(self, name: str, value: Any) -> None:
        raise AttributeError("Parameters are immutable: make new ones")

    def __eq__(self, other: object) -> bool:
        return isinstance(other, Parameters) and self._texts == other._texts

    def __hash__(self) -> int:
        return hash(self._texts)

    def __repr__(self) -> str:
        return "Parameters(" + ", ".join(f"{n}={t!r}" for n, t in zip(_kestrova.PARAMETERS, self._texts)) + ")"

    fl = property(lambda self: self._texts[0], doc="FL, the band's lowest frequency, as text")
    fh = property(lambda self: self._texts[1], doc="FH, the band's highest frequency, as text")
    step = property(lambda self: self._texts[2], doc="Step, the channel step, as text")
    f0 = property(lambda self: self._texts[3], doc="F0, the offset frequency, as text")
    fref = property(lambda self: self._texts[4], doc="Fref, the reference frequency, as text")
    fosc = property(lambda self: self._texts[5], doc="Fosc, the oscillator frequency, as text")
    dac_gain = property(lambda self: self._texts[6], doc="DAC Gain, as text")


def _parameters(p: Parameters) -> list:
    if not isinstance(p, Parameters):
        raise TypeError(f"the parameters must be kestrova.Parameters, not {type(p).__name__}")
    return list(p._texts)


class Channel:
    """One wanted frequency's registers: R, N, P, S, C and G as numbers;
    Rt, St, Pt, Ct and Gt as the window's hexadecimal fields; achieved (the
    achieved frequency) and achieved_text (Fout as the window shows it);
    mismatch (it misses the wanted one by more than 0.01); error and
    error_ppm as the plan writes them (exact decimals, or None); summary,
    the window's four lines, CR LF ended."""

    __slots__ = ("wanted", "R", "N", "P", "S", "C", "G", "Rt", "St", "Pt", "Ct", "Gt", "achieved",
                 "achieved_text", "mismatch", "error", "error_ppm", "summary")

    def __init__(self, **values: Any) -> None:
        for name in self.__slots__:
            object.__setattr__(self, name, values[name])

    def __setattr__(self, name: str, value: Any) -> None:
        raise AttributeError("a Channel is a result: it is not changed")

    def __repr__(self) -> str:
        return (f"Channel(wanted={self.wanted!r}, R={self.R}, N={self.N}, P={self.P}, S={self.S}, "
                f"C={self.C}, G={self.G}, Rt={self.Rt!r}, St={self.St!r}, Pt={self.Pt!r}, Ct={self.Ct!r}, "
                f"Gt={self.Gt!r}, achieved={self.achieved_text!r}, mismatch={self.mismatch})")


def calculate(p: Parameters, wanted: Value) -> Channel:
    """The registers for the wanted frequency, as a press of Calculate in
    the window gives them. Raises CalcFault where the window reports a
    fault, TypeError or ValueError for a value that is no number's text."""
    got = _kestrova.calculate(_parameters(p), _text(wanted, "wanted"))
    if isinstance(got, tuple):
        _, kind, formula, message = got
        raise CalcFault(message, kind, formula)
    return Channel(**got)


class Table:
    """A plan's channels as columns, named as the plan's CSV headings:
    numpy int32 arrays for R, N, P, S, C and G, float64 for achieved, bool
    for mismatch, and str arrays for the rest (wanted, error, error_ppm,
    Rt ... Gt, fault). A channel whose calculation faults has its fault's
    words in fault, "" in the other texts, 0 in the numbers, NaN achieved.
    len() is the count of channels; t["Ct"] a column; t.columns the names."""

    __slots__ = ("_arrays", "_count")

    def __init__(self, count: int, arrays: dict) -> None:
        self._count = count
        self._arrays = arrays

    @property
    def columns(self) -> tuple:
        """The columns' names, in the CSV's order."""
        return tuple(self._arrays)

    def __len__(self) -> int:
        return self._count

    def __getitem__(self, column: str) -> numpy.ndarray:
        try:
            return self._arrays[column]
        except KeyError:
            raise KeyError(f"no column {column!r}; the columns are {', '.join(self._arrays)}") from None

    def __contains__(self, column: object) -> bool:
        return column in self._arrays

    def __iter__(self) -> Iterator[str]:
        return iter(self._arrays)

    def __repr__(self) -> str:
        return f"Table({self._count} channels; columns {', '.join(self._arrays)})"


def _table(got: tuple) -> Table:
    count, arrays = got
    return Table(count, dict(zip(_kestrova.COLUMNS, arrays)))


def band(p: Parameters, *, max_channels: int = 100_000_000, threads: int = 0) -> Table:
    """Every channel of the band FL, FL + Step, ... up to FH, as
    kestrova-plan --band computes them (the same channels, counted exactly
    from the texts), on every core (threads=0) with the GIL released.
    Raises ValueError for a band that cannot be formed or has more than
    max_channels channels."""
    return _table(_kestrova.table(_parameters(p), True, [], int(max_channels), int(threads)))


def plan(p: Parameters, wanted: Iterable[Value], *, threads: int = 0) -> Table:
    """The channels of the wanted frequencies, in their order, as
    kestrova-plan FREQ... computes them."""
    if isinstance(wanted, (str, bytes)):
        raise TypeError("wanted is a list of frequencies; for one, use calculate or [wanted]")
    texts = [_text(value, f"wanted[{i}]") for i, value in enumerate(wanted)]
    return _table(_kestrova.table(_parameters(p), False, texts, 100_000_000, int(threads)))


class Decoded:
    """A register set turned back into its frequency, as kestrova-plan
    --decode gives it: N (= 32 P + S), achieved (the achieved frequency's
    text, or None where a formula faults) and problems (what disagrees with
    the calculation, each in words; empty when the set agrees)."""

    __slots__ = ("set", "N", "achieved", "problems")

    def __init__(self, set: str, N: int, achieved: Optional[str], problems: list) -> None:
        object.__setattr__(self, "set", set)
        object.__setattr__(self, "N", N)
        object.__setattr__(self, "achieved", achieved)
        object.__setattr__(self, "problems", problems)

    def __setattr__(self, name: str, value: Any) -> None:
        raise AttributeError("a decoded set is a result: it is not changed")

    def __repr__(self) -> str:
        return f"Decoded(set={self.set!r}, N={self.N}, achieved={self.achieved!r}, problems={self.problems!r})"


def decode(p: Parameters, registers: str) -> Decoded:
    """Decodes one register set ("0014 10 00C 19C 07", "0x14,0x10,0xC", a C
    header's entry): R S P, or R S P C G, in hexadecimal. Raises ValueError
    for a text that is no register set."""
    if not isinstance(registers, str):
        raise TypeError(f"a register set is a str, not {type(registers).__name__}")
    n, achieved, problems = _kestrova.decode(_parameters(p), registers)
    return Decoded(registers, n, achieved, list(problems))


class VerifyReport:
    """What kestrova-plan --verify says of a plan file: lines, its report
    (the last one what it says on standard error, if anything), and
    exit_status: 0 when everything agrees, 1 when anything differs, 2 for a
    file that cannot be read or is no plan."""

    __slots__ = ("lines", "exit_status")

    def __init__(self, lines: list, exit_status: int) -> None:
        object.__setattr__(self, "lines", lines)
        object.__setattr__(self, "exit_status", exit_status)

    def __setattr__(self, name: str, value: Any) -> None:
        raise AttributeError("a report is a result: it is not changed")

    def __bool__(self) -> bool:
        return self.exit_status == 0

    def __repr__(self) -> str:
        return f"VerifyReport(exit_status={self.exit_status}, lines={self.lines!r})"


def verify(path: Union[str, os.PathLike], p: Parameters, band: bool = False, *, threads: int = 0) -> VerifyReport:
    """Checks a plan file (CSV, JSON or C header) against the calculation
    with these parameters, as kestrova-plan --verify does; band=True also
    checks that it holds exactly the band's channels, in order."""
    lines, status = _kestrova.verify(_parameters(p), os.fspath(path), bool(band), int(threads))
    return VerifyReport(list(lines), status)
