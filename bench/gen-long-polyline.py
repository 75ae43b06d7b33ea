#!/usr/bin/env python3
"""Writes a drawing with one lightweight polyline of many vertices, and its settings file.

    gen-long-polyline.py OUT.DXF --vertices N [--mirrored] [--line-ends crlf|lf] [--ins OUT.INS]

The polyline (closed, a bulge on every fifth vertex) runs back and forth over
a lattice of 200 x 200 points, so that its vertices revisit at most 40000
distinct output points however many there are: the converter must hold the
vertices until the polyline's end, where its plane is named, and a million of
them must not cost memory.  With --mirrored its normal is (0, 0, -1) and its
x coordinates are negated, so that it draws the same picture.  The header's
extents enclose the polyline, so the drawing is read once.  The settings file
(default: OUT.INS beside the drawing) transfers its layer.  Standard library
only; the output depends only on the arguments.
"""

import argparse
import os

SIDE = 200  # lattice points per row and column


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("output")
    ap.add_argument("--vertices", type=int, required=True)
    ap.add_argument("--mirrored", action="store_true")
    ap.add_argument("--line-ends", choices=["crlf", "lf"], default="crlf")
    ap.add_argument("--ins", help="settings file to write (default: beside the drawing)")
    args = ap.parse_args()
    eol = "\r\n" if args.line_ends == "crlf" else "\n"
    minus = "-" if args.mirrored else ""

    def pairs(*items):
        return "".join("%3d%s%s%s" % (code, eol, value, eol) for code, value in items)

    with open(args.output, "w", newline="") as out:
        out.write(pairs((0, "SECTION"), (2, "HEADER"),
                        (9, "$EXTMIN"), (10, "0.0"), (20, "0.0"),
                        (9, "$EXTMAX"), (10, "%d.0" % SIDE), (20, "%d.0" % SIDE),
                        (0, "ENDSEC"), (0, "SECTION"), (2, "ENTITIES"),
                        (0, "LWPOLYLINE"), (8, "WAND"), (90, str(args.vertices)), (70, "1")))
        chunk = []
        for i in range(args.vertices):
            row, col = divmod(i % (SIDE * SIDE), SIDE)
            if row % 2 == 1:
                col = SIDE - 1 - col  # back and forth, so consecutive vertices are neighbours
            chunk.append("%3d%s%s%d.5%s%3d%s%d.5%s" % (10, eol, minus, col, eol, 20, eol, row, eol))
            if i % 5 == 0:
                chunk.append("%3d%s%s0.125%s" % (42, eol, minus, eol))
            if len(chunk) >= 10000:
                out.write("".join(chunk))
                chunk = []
        out.write("".join(chunk))
        normal = ((210, "0.0"), (220, "0.0"), (230, "-1.0")) if args.mirrored else ()
        out.write(pairs(*normal) + pairs((0, "ENDSEC"), (0, "EOF")))

    ins = args.ins or os.path.splitext(args.output)[0] + ".INS"
    if os.path.abspath(ins) == os.path.abspath(args.output):
        raise SystemExit("the settings file would overwrite the drawing")
    with open(ins, "w", newline="") as f:
        f.write("E 001 001 001 WAND" + eol + "P 001" + eol)


if __name__ == "__main__":
    main()
