"""The kestrova Python module against the calculation's own cases and,
cell for cell, against kestrova-plan's CSV for the same channels."""
import csv
import decimal
import io
import os
import subprocess

import numpy
import pytest

import kestrova

PLAN = os.environ.get("KESTROVA_PLAN", "kestrova-plan")
EXAMPLE = dict(fl="900", fh="1000", step="0.5", f0="700", fref="10", fosc="950", dac_gain="2")
P = kestrova.Parameters(**EXAMPLE)


def with_(**changed):
    return kestrova.Parameters(**{**EXAMPLE, **changed})


def test_the_worked_example():
    ch = kestrova.calculate(P, "900.2")
    assert (ch.R, ch.N, ch.P, ch.S, ch.C, ch.G) == (20, 400, 12, 16, 412, 7)
    assert (ch.Rt, ch.St, ch.Pt, ch.Ct, ch.Gt) == ("0014", "10", "00C", "19C", "07")
    assert (ch.achieved, ch.achieved_text, ch.mismatch) == (900.0, " 900", True)
    assert (ch.error, ch.error_ppm) == ("-0.2", "-222.173")
    assert ch.summary == "R 20\r\nN  400   S  16   P  12\r\nC  412\r\ngain .179   G  7\r\n"
    assert "Ct='19C'" in repr(ch)


# Each kind of fault at each step of the calculation, as the window words it.
@pytest.mark.parametrize("changed, wanted, kind, formula", [
    (dict(step="1e400"), "900", "overflow", "reading Step"),
    (dict(step="0"), "900", "division by zero", "R = Fref / Step"),
    (dict(step="0", fref="0"), "900", "invalid operation", "R = Fref / Step"),
    (dict(step="1", fref="2147483647.5"), "900", "overflow", "R = Fref / Step"),
    (dict(), "1073742524", "overflow", "N = |Fout − F0| / Step"),
    (dict(fref="0.25"), "900", "division by zero", "Fout = N × Fref / R + F0"),
    (dict(fref="0"), "900", "invalid operation", "Fout = N × Fref / R + F0"),
    (dict(step="-1e300", fref="-1e300", f0="0"), "1e308", "overflow", "|achieved − wanted Fout|"),
    (dict(dac_gain="1e10"), "900", "overflow", "C = 512 − (Fosc − Fout) × DAC Gain + 0.5"),
    (dict(fh="700"), "900", "division by zero", "gain = (Fout − F0) × 0.269 / (FH − F0)"),
    (dict(fh="700"), "700.1", "invalid operation", "gain = (Fout − F0) × 0.269 / (FH − F0)"),
    (dict(), "700.1", "division by zero", "G = (1 / gain − 1) × 1.66"),
    (dict(f0="0", step="1", fref="1", fh="1e10"), "1", "overflow", "G = (1 / gain − 1) × 1.66"),
])
def test_faults_say_what_the_window_says(changed, wanted, kind, formula):
    with pytest.raises(kestrova.CalcFault) as raised:
        kestrova.calculate(with_(**changed), wanted)
    assert (raised.value.kind, raised.value.formula) == (kind, formula)
    assert str(raised.value).startswith("The calculation stopped ")
    assert isinstance(raised.value, ArithmeticError)


# Values of every type read as their text; ties to even; the window's lenient grammar.
@pytest.mark.parametrize("wanted, n, achieved", [
    ("900.2", 400, " 900"),
    (900.25, 400, " 900"),  # a tie rounds to even
    (900.75, 402, " 901"),
    (decimal.Decimal("900.5"), 401, " 900.5"),
    (901, 402, " 901"),
    (500, 400, " 900"),  # below F0: N from |Fout - F0|
])
def test_values_are_read_as_their_text(wanted, n, achieved):
    ch = kestrova.calculate(P, wanted)
    assert (ch.N, ch.achieved_text) == (n, achieved)


def test_the_windows_lenient_reading():
    # As in the window's box, "901,5" reads as 901; kestrova-plan's rule refuses it.
    assert repr(kestrova.calculate(P, "901,5")).replace("901,5", "901") == repr(kestrova.calculate(P, "901"))
    with pytest.raises(ValueError, match="not a number"):
        kestrova.plan(P, ["901,5"])
    with pytest.raises(ValueError, match="not a number"):
        kestrova.band(with_(step="0,5"))


def test_negative_registers():
    ch = kestrova.calculate(with_(dac_gain="100"), "900")
    assert (ch.C, ch.Ct) == (512 - 50 * 100, "FFFFEE78")


@pytest.mark.parametrize("wanted, error", [
    (float("nan"), ValueError), (float("inf"), ValueError), (decimal.Decimal("NaN"), ValueError),
    (True, TypeError), (None, TypeError), ([900], TypeError), (b"900", TypeError),
    pytest.param(10 ** 5000, ValueError, id="10**5000"),  # more digits than Python turns into text
])
def test_bad_values_are_clear_exceptions(wanted, error):
    with pytest.raises(error):
        kestrova.calculate(P, wanted)


def test_a_huge_int_is_the_windows_overflow():
    with pytest.raises(kestrova.CalcFault) as raised:
        kestrova.calculate(P, 10 ** 400)
    assert raised.value.formula == "reading Fout"


def test_parameters_are_texts_and_immutable(tmp_path):
    p = kestrova.Parameters(fl=900, fh=1000.0, step=decimal.Decimal("0.5"), f0="700", fref=10, fosc=950, dac_gain=2)
    assert (p.fl, p.fh, p.step) == ("900", "1000.0", "0.5")
    with pytest.raises(AttributeError):
        p.fl = "1"
    with pytest.raises(TypeError):
        kestrova.Parameters(fl="900")
    ini = tmp_path / "Kestrova.INI"
    ini.write_bytes(b"900\r\n1000\r\n0.5\r\n700\r\n10\r\n950\r\n2\r\n900.2\r\n")
    assert kestrova.Parameters.from_ini(ini) == P
    assert kestrova.calculate(kestrova.Parameters.from_ini(str(ini)), "900.2").Ct == "19C"
    with pytest.raises(FileNotFoundError):
        kestrova.Parameters.from_ini(tmp_path / "none.INI")
    with pytest.raises(ValueError):
        (tmp_path / "long.INI").write_bytes(b"9" * 70000 + b"\n")
        kestrova.Parameters.from_ini(tmp_path / "long.INI")


# kestrova-plan with the worked example's parameters.
PLAN_EXAMPLE = [PLAN, *[f"--{n.replace('_', '-')}={v}" for n, v in EXAMPLE.items()]]


def planned_csv(args):
    run = subprocess.run([*PLAN_EXAMPLE, "--format", "csv", *args], capture_output=True, text=True)
    assert run.returncode in (0, 1), run.stderr
    return list(csv.DictReader(io.StringIO(run.stdout)))


def assert_same_cells(table, rows):
    assert len(table) == len(rows)
    assert list(table.columns) == list(rows[0])
    for column in table.columns:
        cells = [row[column] for row in rows]
        got = table[column]
        if got.dtype == numpy.int32:
            shown = ["" if fault else str(v) for v, fault in zip(got, table["fault"])]
        elif got.dtype == numpy.float64:
            assert all((c == "" and numpy.isnan(v)) or float(c) == v for c, v in zip(cells, got)), column
            continue
        elif got.dtype == numpy.bool_:
            shown = ["" if fault else str(int(v)) for v, fault in zip(got, table["fault"])]
        else:
            shown = list(got)
        assert shown == cells, column


def test_a_band_is_kestrova_plans_band_cell_for_cell():
    # Channels that fault (Step 0.25 with Fref 0.75 gives R = 3; FH = F0 at the top
    # divides by zero) and channels that miss.
    p = with_(fl="699.5", fh="701", step="0.25", fref="0.75")
    table = kestrova.band(p)
    rows = planned_csv(["--fl=699.5", "--fh=701", "--step=0.25", "--fref=0.75", "--band"])
    assert_same_cells(table, rows)
    assert any(table["fault"]) and not all(table["fault"]) and any(table["mismatch"])


def test_a_list_is_kestrova_plans_list_cell_for_cell():
    wanted = ["900.2", "700", "1e6", "-5", "699.99", "0", "1e400"]
    table = kestrova.plan(P, wanted)
    assert_same_cells(table, planned_csv(["--", *wanted]))
    for i, w in enumerate(wanted):
        try:
            ch = kestrova.calculate(P, w)
        except kestrova.CalcFault as fault:
            assert table["fault"][i] != "" and str(fault).split("\n")[0] in table["fault"][i]
            continue
        assert (ch.Ct, ch.achieved, ch.mismatch, ch.error) == (table["Ct"][i], table["achieved"][i],
                                                              table["mismatch"][i], table["error"][i] or None)


def test_the_band_guard():
    with pytest.raises(ValueError, match="max-channels"):
        kestrova.band(P, max_channels=200)
    assert len(kestrova.band(P, max_channels=201)) == 201
    with pytest.raises(ValueError):
        kestrova.band(with_(step="0"))
    with pytest.raises(TypeError):
        kestrova.plan(P, "900")


def test_decode_and_verify(tmp_path, monkeypatch):
    d = kestrova.decode(P, "0014 10 00C 19C 07")
    assert (d.N, d.achieved, d.problems) == (400, "900", [])
    assert kestrova.decode(P, "0014 10 00C 19D 07").problems
    with pytest.raises(ValueError):
        kestrova.decode(P, "0014 zz")
    plan = tmp_path / "band.csv"
    subprocess.run([*PLAN_EXAMPLE, "--band", "--format", "csv", "-o", str(plan)], check=True)
    report = kestrova.verify(plan, P, band=True)
    assert report.exit_status == 0 and report and report.lines
    monkeypatch.chdir(tmp_path)
    (tmp_path / "-band.csv").write_bytes(plan.read_bytes())  # a name that looks like an option
    assert kestrova.verify("-band.csv", P).lines == kestrova.verify(plan, P).lines
    plan.write_text(plan.read_text().replace(",19C,", ",19D,", 1))
    assert kestrova.verify(plan, P).exit_status == 1
    missing = kestrova.verify(tmp_path / "none.csv", P)
    assert missing.exit_status == 2 and missing.lines[-1].startswith("kestrova-plan: ")


def test_names_docs_and_version():
    assert kestrova.__version__ == subprocess.run([PLAN, "--version"], capture_output=True,
                                                  text=True).stdout.split()[-1]
    for name in kestrova.__all__:
        if name != "__version__":
            assert getattr(kestrova, name).__doc__, name
    stub = os.path.join(os.path.dirname(kestrova.__file__), "__init__.pyi")
    assert os.path.exists(stub) and os.path.exists(os.path.join(os.path.dirname(stub), "py.typed"))


def test_the_stubs_type_check_a_script(tmp_path):
    api = pytest.importorskip("mypy.api", reason="mypy is not installed")
    script = tmp_path / "bench.py"
    script.write_text("import kestrova\n"
                      "p = kestrova.Parameters.from_ini('Kestrova.INI')\n"
                      "ch = kestrova.calculate(p, 900.2)\n"
                      "r: int = ch.R + len(kestrova.band(p)) + kestrova.decode(p, '0014 10 00C').N\n"
                      "wrong: str = ch.C\n")
    out, _, status = api.run([str(script), "--cache-dir", str(tmp_path / "cache"), "--no-error-summary"])
    assert status == 1 and out.count("error:") == 1 and ":5:" in out, out


def test_every_thread_count_gives_the_same_table():
    p = with_(fl="699.5", fh="760", step="0.25", fref="0.75")
    one = kestrova.band(p, threads=1)
    for threads in (2, 3, 7, 300):
        other = kestrova.band(p, threads=threads)
        for column in one.columns:
            assert numpy.array_equal(one[column], other[column], equal_nan=one[column].dtype == numpy.float64), \
                (threads, column)
    assert len(kestrova.plan(P, [], threads=4)) == 0
    assert list(kestrova.plan(P, ["900", "901"], threads=8)["Ct"]) == ["19C", "19E"]


def test_the_band_leaves_the_interpreter_free():
    import threading
    ticks = []
    stop = threading.Event()

    def tick():
        while not stop.is_set():
            ticks.append(1)
            stop.wait(0.001)

    ticker = threading.Thread(target=tick)
    ticker.start()
    try:
        before = len(ticks)
        kestrova.band(with_(step="0.0002"))  # 500001 channels
        during = len(ticks) - before
    finally:
        stop.set()
        ticker.join()
    assert during >= 3  # the ticker ran while the band was computed
