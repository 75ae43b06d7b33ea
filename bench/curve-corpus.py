#!/usr/bin/env python3
"""Records of the SPLINE and ELLIPSE entities of real drawings.

    bench/curve-corpus.py DXF2TZP CHORDS_ONLY DRAWING... [--blocks] [--keep DIR]

For each drawing, in a fresh folder: a settings generation, then every E, L,
B and P number that is 0 set to 1 (every layer transferred; with --blocks
also an A record for every block, whose INSERTs then convert as their
geometry), then three conversions: DXF2TZP on the drawing, CHORDS_ONLY (the
converter with curves as chords alone, bench/chords_only.cpp) on it, and
DXF2TZP on the drawing without its SPLINE and ELLIPSE entities (ENTITIES and
BLOCKS sections).  The records of the curves are the records of the first
two less those of the third: line records plus arc records, from the
statistics the conversion prints.  Prints a Markdown table: the drawing, its
SPLINE and ELLIPSE entities (in ENTITIES / in blocks), the curves' records
with arcs and chords alone, their ratio, whether the extents were widened,
and anything a run wrote to standard error beyond the loss report (a
sanitizer build's findings).  --keep DIR keeps each drawing's TZP files
there (NAME.TZP with arcs, NAME-chords.TZP).
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile


def pairs(lines):
    for i in range(0, len(lines) - 1, 2):
        yield lines[i], lines[i + 1]


def read_lines(path):
    data = open(path, "rb").read()
    cut = data.find(b"\x1a")
    if cut >= 0:
        data = data[:cut]
    return data.split(b"\n")


def code_of(line):
    try:
        return int(line.strip())
    except ValueError:
        return None


def count_curves(lines):
    """SPLINE and ELLIPSE entities in ENTITIES and in BLOCKS."""
    counts = {"ENTITIES": [0, 0], "BLOCKS": [0, 0]}
    section, awaiting = None, False
    for code, value in pairs(lines):
        c, v = code_of(code), value.strip()
        if c != 0 and c != 2:
            continue
        if c == 0 and v == b"SECTION":
            awaiting = True
            continue
        if c == 2 and awaiting:
            section, awaiting = v.decode("latin-1"), False
            continue
        if c == 0 and v == b"ENDSEC":
            section = None
        if c == 0 and section in counts:
            if v == b"SPLINE":
                counts[section][0] += 1
            elif v == b"ELLIPSE":
                counts[section][1] += 1
    return counts


def strip_curves(lines):
    out, dropping = [], False
    for code, value in pairs(lines):
        if code_of(code) == 0:
            dropping = value.strip() in (b"SPLINE", b"ELLIPSE")
        if not dropping:
            out += [code, value]
    return b"\n".join(out) + b"\n"


def settings_all_on(text, blocks):
    out, names = [], []
    for line in text.split(b"\n"):
        line = line.rstrip(b"\r")
        m = re.match(rb"^(E)((?: \d\d\d){3})( .*)?$", line) or re.match(rb"^([LBP])( \d\d\d)( .*)?$", line)
        if m:
            numbers = [n if int(n) != 0 else b"001" for n in m.group(2).split()]
            line = m.group(1) + b" " + b" ".join(numbers) + (m.group(3) or b"")
            if m.group(1) == b"B" and m.group(3):
                names.append(m.group(3)[1:])
        out.append(line)
    if blocks:
        out += [b"A " + n for n in names]
    return b"\r\n".join(out)


def run(binary, folder):
    r = subprocess.run([binary, "PLAN"], cwd=folder, stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=600)
    records = None
    text = r.stdout.decode("latin-1")
    lines = re.search(r"Linien: (\d+)", text)
    arcs = re.search(r"B.gen : (\d+)", text)
    if lines and arcs:
        records = int(lines.group(1)) + 2 * int(arcs.group(1))
    errors = r.stderr.decode("utf-8", "replace")
    # The loss report: a heading and indented lines, nothing else.
    extra = [l for l in errors.splitlines()
             if l and not l.startswith("  ") and l not in ("Nicht übertragen:", "Als Geometrie übertragen:")]
    return r.returncode, records, "Zeichnungsgrenzen neu bestimmt" in text, extra


def main():
    p = argparse.ArgumentParser()
    p.add_argument("binary")
    p.add_argument("chords")
    p.add_argument("drawings", nargs="+")
    p.add_argument("--blocks", action="store_true")
    p.add_argument("--keep")
    a = p.parse_args()
    a.binary, a.chords = os.path.abspath(a.binary), os.path.abspath(a.chords)
    print("| drawing | SPLINE | ELLIPSE | records | chords only | ratio | extents | notes |")
    print("|---|---:|---:|---:|---:|---:|---|---|")
    failed = False
    for path in a.drawings:
        name = os.path.basename(path).rsplit(".", 1)[0]
        lines = read_lines(path)
        counts = count_curves(lines)
        with tempfile.TemporaryDirectory() as d:
            shutil.copy(path, os.path.join(d, "PLAN.DXF"))
            subprocess.run([a.binary, "PLAN"], cwd=d, stdin=subprocess.DEVNULL, capture_output=True)
            ins = os.path.join(d, "PLAN.INS")
            settings = settings_all_on(open(ins, "rb").read(), a.blocks)
            open(ins, "wb").write(settings)
            code, full, widened, extra = run(a.binary, d)
            if a.keep:
                shutil.copy(os.path.join(d, "PLAN.TZP"), os.path.join(a.keep, name + ".TZP"))
            code2, chords, _, extra2 = run(a.chords, d)
            if a.keep:
                shutil.copy(os.path.join(d, "PLAN.TZP"), os.path.join(a.keep, name + "-chords.TZP"))
            open(os.path.join(d, "PLAN.DXF"), "wb").write(strip_curves(lines))
            code3, base, _, extra3 = run(a.binary, d)
        notes = []
        for label, c in (("run", code), ("chords", code2), ("stripped", code3)):
            if c != 0:
                notes.append("%s exit %d" % (label, c))
                failed = True
        for e in extra + extra2 + extra3:
            notes.append(e[:80])
            failed = True
        sp = "%d / %d" % (counts["ENTITIES"][0], counts["BLOCKS"][0])
        el = "%d / %d" % (counts["ENTITIES"][1], counts["BLOCKS"][1])
        if None in (full, chords, base):
            print("| %s | %s | %s | - | - | - | | %s |" % (name, sp, el, "; ".join(notes)))
            continue
        mine, theirs = full - base, chords - base
        ratio = "%.2f" % (mine / theirs) if theirs else "-"
        print("| %s | %s | %s | %d | %d | %s | %s | %s |" % (
            name, sp, el, mine, theirs, ratio, "widened" if widened else "header",
            "; ".join(notes)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
