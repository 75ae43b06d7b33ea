#!/usr/bin/env python3
"""Time per record written for curves, against LINE entities in the same run.

    bench/curve-cost.py DXF2TZP [--baseline OTHER] [--runs N] [--keep DIR] [DRAWING...]

The drawings: the five curves of bench/five-curves.dxf repeated 2000
times, and each DRAWING given (real drawings with many SPLINE entities),
every layer, line type and block transferred (the settings generation's
numbers that are 0 set to 1, as bench/curve-corpus.py does).  For each, a
drawing of as many LINE entities as it writes records, in the same extents,
so that the time per record of both is measured on the same output.  Each
conversion runs --runs times (default 7), the LINE drawing and the curves
(of each binary) in turn, so that a drift of the machine's speed reaches
both alike; the median wall time counts, and the ratio is the median of
the ratios of the runs side by side.
Prints a Markdown table: the drawing, its records (lines and arcs, as the
conversion counts them), the median time and records per second of DXF2TZP (and of OTHER,
with --baseline), the time per record of the LINE drawing and the ratio.
--keep DIR keeps the prepared folders there (one per drawing, PLAN.DXF and
PLAN.INS, and LINES.DXF with LINES.INS) for timing by other means.
Standard library only.
"""

import argparse
import importlib.util
import os
import random
import re
import shutil
import statistics
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def corpus_tools():
    loader_of = importlib.util.spec_from_file_location("curve_corpus", os.path.join(HERE, "curve-corpus.py"))
    module = importlib.util.module_from_spec(loader_of)
    loader_of.loader.exec_module(module)
    return module


def repeated_seed(path, times):
    """The seed drawing with the entities of its ENTITIES section repeated."""
    data = open(path, "rb").read()
    start = data.index(b"ENTITIES")
    start = data.index(b"\n", start) + 1
    end = data.rindex(b"ENDSEC")
    end = data.rindex(b"\n", 0, end)
    end = data.rindex(b"\n", 0, end) + 1
    return data[:start] + data[start:end] * times + data[end:]


def header_extents(data):
    """The drawing's $EXTMIN / $EXTMAX x and y, or 0..1000 when not found."""
    text = data.decode("latin-1")
    found = []
    for name in ("$EXTMIN", "$EXTMAX"):
        m = re.search(re.escape(name) + r"\s*\r?\n\s*10\s*\r?\n([^\r\n]+)\r?\n\s*20\s*\r?\n([^\r\n]+)", text)
        try:
            found.append((float(m.group(1)), float(m.group(2))))
        except (AttributeError, ValueError):
            return (0.0, 0.0), (1000.0, 1000.0)
    (x0, y0), (x1, y1) = found
    if not (x1 > x0 and y1 > y0 and max(abs(x0), abs(y0), abs(x1), abs(y1)) < 1e9):
        return (0.0, 0.0), (1000.0, 1000.0)
    return found[0], found[1]


def line_drawing(count, low, high):
    """`count` LINE entities on layer L, short and random, inside low .. high,
    between the points of a grid of 150 x 150 (the format holds 65000)."""
    rng = random.Random(1)
    (x0, y0), (x1, y1) = low, high
    cells = 150
    dx, dy = (x1 - x0) / cells, (y1 - y0) / cells
    parts = ["  0\r\nSECTION\r\n  2\r\nHEADER\r\n"
             "  9\r\n$EXTMIN\r\n 10\r\n%r\r\n 20\r\n%r\r\n"
             "  9\r\n$EXTMAX\r\n 10\r\n%r\r\n 20\r\n%r\r\n"
             "  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n" % (x0, y0, x1, y1)]
    for _ in range(count):
        i, j = rng.randrange(cells - 3), rng.randrange(cells - 3)
        k, l = i + rng.randrange(1, 4), j + rng.randrange(1, 4)
        parts.append("  0\r\nLINE\r\n  8\r\nL\r\n 10\r\n%.6f\r\n 20\r\n%.6f\r\n 11\r\n%.6f\r\n 21\r\n%.6f\r\n"
                     % (x0 + i * dx, y0 + j * dy, x0 + k * dx, y0 + l * dy))
    parts.append("  0\r\nENDSEC\r\n  0\r\nEOF\r\n")
    return "".join(parts).encode("latin-1")


def records_of(binary, folder, project):
    r = subprocess.run([binary, project], cwd=folder, stdin=subprocess.DEVNULL, capture_output=True,
                       timeout=600)
    text = r.stdout.decode("latin-1")
    lines = re.search(r"Linien: (\d+)", text)
    arcs = re.search(r"B.gen : (\d+)", text)
    if r.returncode != 0 or not lines or not arcs:
        raise SystemExit("%s %s in %s: exit %d" % (binary, project, folder, r.returncode))
    return int(lines.group(1)) + int(arcs.group(1))


def seconds(binary, folder, project):
    start = time.perf_counter()
    subprocess.run([binary, project], cwd=folder, stdin=subprocess.DEVNULL, capture_output=True,
                   timeout=600)
    return time.perf_counter() - start


def timed_in_turn(binaries, folder, runs):
    """The wall times of `runs` rounds, each the LINE drawing (by the first
    binary) and then the curves by every binary: [line times], [[curve times]]."""
    lines, curves = [], [[] for _ in binaries]
    for _ in range(runs):
        lines.append(seconds(binaries[0], folder, "LINES"))
        for times, binary in zip(curves, binaries):
            times.append(seconds(binary, folder, "PLAN"))
    return lines, curves


def main():
    p = argparse.ArgumentParser()
    p.add_argument("binary")
    p.add_argument("drawings", nargs="*")
    p.add_argument("--baseline")
    p.add_argument("--runs", type=int, default=7)
    p.add_argument("--keep")
    a = p.parse_intermixed_args()
    binaries = [os.path.abspath(a.binary)] + ([os.path.abspath(a.baseline)] if a.baseline else [])
    tools = corpus_tools()
    cases = [("fuzz seed curves x 2000",
              repeated_seed(os.path.join(HERE, "five-curves.dxf"), 2000))]
    cases += [(os.path.basename(d).rsplit(".", 1)[0], open(d, "rb").read()) for d in a.drawings]
    root = a.keep or tempfile.mkdtemp()
    heads = " | ".join("%s s | records/s" % ("after" if i == 0 else "before") for i in range(len(binaries)))
    print("| drawing | records | %s | LINE µs/record | curves µs/record | ratio |" % heads)
    print("|---|---:|" + "---:|---:|" * len(binaries) + "---:|---:|---:|")
    try:
        for index, (name, data) in enumerate(cases):
            folder = os.path.join(root, "case%d" % index)
            os.makedirs(folder, exist_ok=True)
            open(os.path.join(folder, "PLAN.DXF"), "wb").write(data)
            subprocess.run([binaries[0], "PLAN"], cwd=folder, stdin=subprocess.DEVNULL, capture_output=True)
            ins = os.path.join(folder, "PLAN.INS")
            settings = tools.settings_all_on(open(ins, "rb").read(), False)
            open(ins, "wb").write(settings)
            records = records_of(binaries[0], folder, "PLAN")
            low, high = header_extents(data)
            open(os.path.join(folder, "LINES.DXF"), "wb").write(line_drawing(records, low, high))
            open(os.path.join(folder, "LINES.INS"), "wb").write(b"E 001 001 001 L\r\nP 001\r\n")
            line_records = records_of(binaries[0], folder, "LINES")
            line_times, curve_times = timed_in_turn(binaries, folder, a.runs)
            cells = []
            for times in curve_times:
                t = statistics.median(times)
                cells.append("%.3f | %.0f" % (t, records / t))
            per_line = 1e6 * statistics.median(line_times) / line_records
            per_curve = 1e6 * statistics.median(curve_times[0]) / records
            ratio = statistics.median((c / records) / (l / line_records)
                                      for c, l in zip(curve_times[0], line_times))
            print("| %s | %d | %s | %.2f | %.2f | %.1f |"
                  % (name, records, " | ".join(cells), per_line, per_curve, ratio))
    finally:
        if not a.keep:
            shutil.rmtree(root)


if __name__ == "__main__":
    main()
