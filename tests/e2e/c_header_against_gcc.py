#!/usr/bin/env python3
"""kestrova-plan --verify and --decode of hand-edited C headers, judged by gcc.

The planner's headers (a band with channels that fault, a list) are edited
at random in the ways a firmware engineer edits one by hand. gcc compiles
each edited header, under -std=c99 and -std=gnu11, into a program that
prints the array, the count, the defines and the struct. Then:
  - verify passes only when both compile to what the planner's header does;
  - where both do, verify passes, or says it cannot decide;
  - --decode gives exactly the entries gcc compiled (those of zeros left
    out), or fails saying why.
Usage: c_header_against_gcc.py KESTROVA_PLAN [EDITS [SEED]]
"""
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

PROBE = r"""
int printf(const char *, ...);
#define offsetof(t, m) __builtin_offsetof(t, m)
typedef __SIZE_TYPE__ size_t;
#include "edited.h"
#include "edited.h" /* its guard holds */
#define MEMBERS(e) (unsigned long)(e).r, (unsigned long)(e).s, (unsigned long)(e).p, \
                   (unsigned long)(e).c, (unsigned long)(e).g
int main(void) {
    size_t i, n = sizeof kestrova_channels / sizeof kestrova_channels[0];
    printf("struct %d %d %d %d %d %d %d\n", (int)sizeof(struct kestrova_channel),
           (int)offsetof(struct kestrova_channel, r), (int)offsetof(struct kestrova_channel, s),
           (int)offsetof(struct kestrova_channel, p), (int)offsetof(struct kestrova_channel, c),
           (int)offsetof(struct kestrova_channel, g), kestrova_channels[0].r * 0 - 1 < 0);
    for (i = 0; i < n; ++i) printf("entry %lX %lX %lX %lX %lX\n", MEMBERS(kestrova_channels[i]));
#ifdef KESTROVA_CHANNEL_COUNT
    printf("count %llu %d %d\n", (unsigned long long)(KESTROVA_CHANNEL_COUNT),
           (int)sizeof(KESTROVA_CHANNEL_COUNT), (KESTROVA_CHANNEL_COUNT) * 0 - 1 < 0);
#endif
#ifdef KESTROVA_FIRST_FREQUENCY
    printf("first %La %d\n", (long double)(KESTROVA_FIRST_FREQUENCY), (int)sizeof(KESTROVA_FIRST_FREQUENCY));
#endif
#ifdef KESTROVA_CHANNEL_STEP
    printf("step %La %d\n", (long double)(KESTROVA_CHANNEL_STEP), (int)sizeof(KESTROVA_CHANNEL_STEP));
#endif
#ifdef KESTROVA_NO_REGISTERS
    {
        struct kestrova_channel none = KESTROVA_NO_REGISTERS;
        printf("none %lX %lX %lX %lX %lX\n", MEMBERS(none));
    }
#endif
    return 0;
}
"""

STANDARDS = ("-std=c99", "-std=gnu11")


def compiled(work, header, standard):
    """What gcc compiles from header, as the probe prints it; None if it stops."""
    with open(os.path.join(work, "edited.h"), "w", encoding="latin-1") as f:
        f.write(header)
    program = os.path.join(work, "probe")
    build = subprocess.run(["gcc", standard, "-w", "-pipe", "-O0", "-o", program, os.path.join(work, "probe.c")],
                           cwd=work, capture_output=True)
    if build.returncode != 0:
        return None
    return subprocess.run([program], capture_output=True, check=True).stdout.decode()


def plan(tool, work, args, text):
    run = subprocess.run([tool] + args, cwd=work, input=text.encode("latin-1"), capture_output=True)
    return run.returncode, run.stdout.decode("latin-1") + run.stderr.decode("latin-1")


# The edits, each a function of (random, text) giving the edited text, and its name.
def lines_of(text):
    return text.split("\n")


def after_opening(lines):
    """The first line after the opening comment, whose lines record the plan's parameters."""
    return next(i for i, l in enumerate(lines) if l.startswith(" */")) + 1


def array_lines(lines):
    start = max(i for i, l in enumerate(lines) if l.startswith("static const struct"))
    end = next((i for i, l in enumerate(lines) if l == "};" and i > start), len(lines) - 1)
    return start + 1, max(end, start + 2)


def edit_line_comment(r, text):
    lines = lines_of(text)
    # After the code of a line: not inside a comment, not after a backslash that joins the next.
    ends = [i for i, l in enumerate(lines) if i >= after_opening(lines) and not l.endswith("\\")
            and (l.endswith(("*/", ",", "{", ";")) or l.startswith("#"))]
    i = r.choice(ends)
    lines[i] += r.choice([" // note", " // from C:\\boards\\", "// \\", " /* a */", "\t"])
    return "\n".join(lines)


def edit_block_comment(r, text):
    # Between tokens: not inside a comment, whose words verify reads.
    inside = [(m.start(), m.end()) for m in re.finditer(r"/\*.*?\*/", text, re.S)]
    spaces = [m.start() for m in re.finditer(" ", text) if not any(a <= m.start() < b for a, b in inside)]
    at = r.choice(spaces)
    return text[:at] + r.choice(["/* x */", "/**/", "/*\n*/", "//\n"]) + text[at:]


def edit_splice(r, text):
    start = text.find("\n") + 1
    at = r.randrange(start, len(text))
    return text[:at] + r.choice(["\\\n", "\\\r\n", "\\ \n", "\\\n\\\n"]) + text[at:]


def edit_trigraph(r, text):
    choice = r.randrange(3)
    if choice == 0:  # in a comment of no channel: nothing to either standard
        return text.replace("(its calculation faults)", r.choice(["??=", "??(", "??!", "??)"]) + " x", 1)
    if choice == 1:  # at a comment's line end: ISO C joins the next line
        return text.replace("(its calculation faults). */", "??/\n */", 1)
    at = r.choice([m.start() for m in re.finditer(r"\{ 0x", text)])
    return text[:at] + "??<" + text[at + 1:]


def edit_literal(r, text):
    found = [m for m in re.finditer(r"\b0x([0-9A-F]+)\b", text)]
    m = r.choice(found)
    value = int(m.group(1), 16)
    forms = [str(value), "0%o" % value if value else "0", "0x%x" % value, "0X%X" % value, "%du" % value,
             "0x%XUL" % value, "%dll" % value, m.group(1), "0x%X" % (value + 1), "0b" + bin(value)[2:]]
    return text[:m.start()] + r.choice(forms) + text[m.end():]


def edit_define(r, text):
    lines = lines_of(text)
    defines = [i for i, l in enumerate(lines) if l.startswith("#define KESTROVA_") and "CHANNELS_H" not in l]
    i = r.choice(defines)
    name, value = lines[i].split()[1], " ".join(lines[i].split()[2:])
    other = {"900.0": ["9e2", "900.", "0x1.c2p9", "901.0", "900.0f", "900.0L"],
             "0.5": [".5", "5e-1", "0.50", "0.25", "(0.5)"]}.get(value)
    if other is None and value.isdigit():
        other = ["0x%X" % int(value), "0%o" % int(value), str(int(value) + 1), value + "u", "(" + value + ")"]
    if other is None:
        other = ["{0,0,0,0,0}", "{ 0, 0, 0, 0 }", "{ 0, 0, 0, 0, 1 }"]
    choice = r.randrange(5)
    if choice == 0:  # rewritten
        lines[i] = "#define %s %s" % (name, r.choice(other))
    elif choice == 1:  # repeated, as it is
        lines.insert(r.randrange(i + 1, len(lines) - 1), lines[i])
    elif choice == 2:  # repeated otherwise, in #if 0 or not
        new = "#define %s %s" % (name, r.choice(other))
        lines.insert(i + 1, r.choice(["#if 0\n" + new + "\n#endif", new, "#undef %s\n%s" % (name, new)]))
    elif choice == 3:  # moved
        line = lines.pop(i)
        lines.insert(r.randrange(array_lines(lines)[1] + 1, len(lines) - 1), line)
    else:
        lines.insert(i, "#ifndef %s" % name)
        lines.insert(i + 2, "#endif")
    return "\n".join(lines)


def edit_conditional(r, text):
    lines = lines_of(text)
    start, end = array_lines(lines)
    i = r.randrange(start, end)
    j = r.randrange(i, min(end, i + 4))
    kind = r.choice(["#if 0", "#if 1", "#ifdef KESTROVA_NO_REGISTERS", "#ifndef BOARD_REV", "#if 2 > 1 && !0",
                     "#if defined(KESTROVA_CHANNELS_H)", "#if 0 /* old */", "# if 0"])
    block = lines[i:j + 1]
    if r.random() < 0.3:
        block = block + ["#else"] + [l.replace("0x0", "0x1") for l in block]
    lines[i:j + 1] = [kind] + block + ["#endif"]
    return "\n".join(lines)


def edit_old_table(r, text):
    lines = lines_of(text)
    start, end = array_lines(lines)
    old = [l.replace("0x19", "0x29") for l in lines[start - 1:end + 1]]
    lines[start - 1:start - 1] = ["#if 0"] + old + ["#endif"]
    return "\n".join(lines)


def edit_layout(r, text):
    choice = r.randrange(6)
    if choice == 0:  # clang-format's braces
        return text.replace("{ 0x", "{0x").replace(" },", "},")
    if choice == 1:  # two lines as one
        lines = lines_of(text)
        start, end = array_lines(lines)
        i = r.randrange(start, end)
        lines[i:i + 2] = [lines[i] + r.choice([" ", ""]) + lines[i + 1].strip()]
        return "\n".join(lines)
    if choice == 2:  # an entry across lines
        commas = [m.start() for m in re.finditer(r", 0x", text)]
        at = r.choice(commas)
        return text[:at + 1] + r.choice(["\n", "\n\n      ", "\t\n"]) + text[at + 1:]
    if choice == 3:
        opening = text.find("\n */") + 4
        return text[:opening] + text[opening:].replace("    ", "\t")
    if choice == 4:  # a second entry on a line
        return text.replace("KESTROVA_NO_REGISTERS,", "KESTROVA_NO_REGISTERS, { 0x0014, 0x10, 0x00C, 0x19C, 0x07 },", 1)
    lines = lines_of(text)
    i = r.randrange(after_opening(lines), len(lines) - 1)
    if r.random() < 0.5:
        del lines[i]
    else:
        lines.insert(i, lines[i])
    return "\n".join(lines)


EDITS = [edit_line_comment, edit_block_comment, edit_splice, edit_trigraph, edit_literal, edit_define,
         edit_conditional, edit_old_table, edit_layout]


def check(tool, headers, index, seed):
    r = random.Random(seed * 1000003 + index)
    name, original, reference = headers[index % len(headers)]
    text = original
    edits = []
    for _ in range(r.choice([1, 1, 1, 2, 3])):
        edit = r.choice(EDITS)
        try:
            text = edit(r, text)
        except (ValueError, IndexError):
            pass  # an earlier edit left nothing for this one
        edits.append(edit.__name__)
    work = tempfile.mkdtemp(prefix="kestrova-gcc-")
    try:
        with open(os.path.join(work, "probe.c"), "w") as f:
            f.write(PROBE)
        with open(os.path.join(work, "Kestrova.INI"), "w", newline="") as f:
            f.write(headers.ini)
        views = [compiled(work, text, standard) for standard in STANDARDS]
        same = all(view == reference for view in views)
        status, said = plan(tool, work, ["--verify", "-"], text)
        undecided = "cannot decide" in said
        decoded_status, decoded = plan(tool, work, ["--decode", "--format", "csv"], text)
        wrong = ["%s crashed (exit %d)" % (command, code)
                 for command, code, output in (("verify", status, said), ("--decode", decoded_status, decoded))
                 if code not in (0, 1, 2) or "Sanitizer" in output]
        crashed = bool(wrong)
        if status == 0 and not same:
            wrong.append("verify passed a header that gcc compiles to another table")
        if status != 0 and same and not undecided:
            wrong.append("verify refused a header that gcc compiles to the plan")
        if crashed:
            pass  # a crash's output holds no rows to compare
        elif views[1] is not None and decoded_status != 2:
            entries = [l.split()[1:] for l in views[1].splitlines() if l.startswith("entry ")]
            want = [",".join(e) for e in entries if any(v != "0" for v in e)]
            got = [",".join(str(int(v, 16)) for v in row.split(",")[0:5])
                   for row in decoded.splitlines()[1:] if row and not row.startswith("kestrova-plan")]
            want = [",".join(str(int(v, 16)) for v in w.split(",")) for w in want]
            if got != want:
                wrong.append("--decode gave other entries than gcc compiled")
            if views[0] != views[1]:
                wrong.append("--decode decoded a header that ISO C and GNU C compile differently")
        elif views[1] is not None and "cannot decide" not in decoded and "compiler stops" not in decoded:
            wrong.append("--decode refused a header that gcc compiles")
        if wrong:
            diff = "\n".join(l for l in subprocess.run(
                ["diff", "-u", "-", os.path.join(work, "edited.h")], input=original.encode("latin-1"),
                capture_output=True).stdout.decode("latin-1").splitlines()[2:])
            return "edit %d of %s (%s): %s\n%s\nverify (exit %d):\n%s\ndecode (exit %d):\n%s" % (
                index, name, ", ".join(edits), "; ".join(wrong), diff, status, said[-1500:], decoded_status,
                decoded[-600:])
        return None
    finally:
        shutil.rmtree(work)


class Headers(list):
    ini = ""


def main():
    tool = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 30
    headers = Headers()
    # A band from 699.5 to 701 in 0.25 steps, and a list: channels that compute and channels that fault.
    headers.ini = "699.5\r\n701\r\n0.25\r\n700\r\n10\r\n950\r\n2\r\n0\r\n"
    with tempfile.TemporaryDirectory(prefix="kestrova-gcc-") as work:
        with open(os.path.join(work, "probe.c"), "w") as f:
            f.write(PROBE)
        with open(os.path.join(work, "Kestrova.INI"), "w", newline="") as f:
            f.write(headers.ini)
        for name, args in (("band", ["--band"]), ("list", ["--", "900.2", "700", "1e6", "-5", "699.99"])):
            status, text = plan(tool, work, ["--format", "c-header"] + args, "")
            assert status in (0, 1), text
            reference = compiled(work, text, STANDARDS[0])
            assert reference is not None and reference == compiled(work, text, STANDARDS[1]), name
            assert plan(tool, work, ["--verify", "-"], text)[0] == 0, name
            headers.append((name, text, reference))
    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for failure in pool.map(lambda i: check(tool, headers, i, seed), range(count)):
            if failure:
                failures.append(failure)
    for failure in failures[:10]:
        print(failure, "\n", file=sys.stderr)
    print("%d edits, %d disagreements with gcc (seed %d)" % (count, len(failures), seed))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
