#!/usr/bin/env python3
"""Writes a drawing with one SPLINE of many control points, and its settings file.

    gen-long-spline.py OUT.DXF --points N [--spacing S] [--fit] [--ins OUT.INS]

The spline (a clamped cubic, uniform knots) runs its control points about S
drawing units apart (default 0.5) along a Lissajous figure inside the header's extents
0,0 .. 1000,1000, so that every size of it meets the same curvature and the
same output grid: its time should grow with N alone, its memory with the
control points it holds.  With --fit the points are fit points (11/21) of
a SPLINE without control points.  The settings file (default: OUT.INS beside the
drawing) transfers its layer.  Standard library only; the output depends
only on the arguments.
"""

import argparse
import math
import os


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("output")
    ap.add_argument("--points", type=int, required=True)
    ap.add_argument("--spacing", type=float, default=0.5)
    ap.add_argument("--fit", action="store_true", help="fit points instead of control points")
    ap.add_argument("--ins", help="settings file to write (default: beside the drawing)")
    args = ap.parse_args()
    n, eol = args.points, "\r\n"

    def pairs(*items):
        return "".join("%3d%s%s%s" % (code, eol, value, eol) for code, value in items)

    knots = [] if args.fit else [0] * 4 + list(range(1, n - 3)) + [n - 3] * 4
    point = (11, 21, 31) if args.fit else (10, 20, 30)
    with open(args.output, "w", newline="") as out:
        out.write(pairs((0, "SECTION"), (2, "HEADER"),
                        (9, "$EXTMIN"), (10, "0.0"), (20, "0.0"),
                        (9, "$EXTMAX"), (10, "1000.0"), (20, "1000.0"),
                        (0, "ENDSEC"), (0, "SECTION"), (2, "ENTITIES"),
                        (0, "SPLINE"), (8, "WAND"), (70, "8"), (71, "3"),
                        (72, str(len(knots))), (73, "0" if args.fit else str(n)),
                        (74, str(n) if args.fit else "0")))
        out.write("".join(pairs((40, str(k))) for k in knots))
        chunk = []
        for i in range(n):
            a = i * args.spacing / 0.5
            x = 500 + 400 * math.sin(0.0011 * a)
            y = 500 + 400 * math.sin(0.0013 * a + 1)
            chunk.append(pairs((point[0], "%.6f" % x), (point[1], "%.6f" % y), (point[2], "0.0")))
            if len(chunk) == 4096:
                out.write("".join(chunk))
                chunk = []
        out.write("".join(chunk))
        out.write(pairs((0, "ENDSEC"), (0, "EOF")))
    ins = args.ins or os.path.splitext(args.output)[0] + ".INS"
    with open(ins, "w", newline="") as out:
        out.write("E 001 001 001 WAND" + eol + "P 001" + eol)


if __name__ == "__main__":
    main()
