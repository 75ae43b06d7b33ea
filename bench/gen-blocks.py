#!/usr/bin/env python3
"""Writes a drawing built from blocks and its settings file.

    gen-blocks.py OUT.DXF [--inserts N] [--curves] [--ins OUT.INS] [--line-ends crlf|lf]
                  [--seed S]

The drawing has a header whose extents enclose every placed entity (so the
converter reads it once), LTYPE and LAYER tables, one block definition KACHEL
of 50 entities, mostly on layer 0, and an ENTITIES section of N INSERTs of it
(default 100000), each rotated by a multiple of 90 degrees, every fourth
mirrored.  The settings file asks for the geometry of KACHEL (an A record),
so that every INSERT converts as the 50 entities.

The block holds 24 LINEs, 10 closed LWPOLYLINEs and 6 POLYLINEs with VERTEX
entities (4 vertices each) and 10 POINTs: 82 segments per INSERT.  With
--curves, 8 of the LINEs are ARCs, 6 CIRCLEs, and some vertices bulged; an
encoded TZP file cannot hold an arc beyond its 2 160 000th segment, so such
a drawing of more than some 30000 INSERTs converts completely but ends with
message 2.

As in gen-drawing.py, the extents give exactly 100 output units per drawing
unit and every placed point lies on a lattice whose coordinates end in .005
(insertion points on a 0.5 lattice, block points on whole units), so that
about 58000 distinct points are shared by all INSERTs and rounding never
makes extra ones.  Standard library only; the output depends only on the
arguments.
"""

import argparse
import os
import random

LINE_TYPES = ["CONTINUOUS", "DASHED", "HIDDEN"]
LAYERS = ["0", "WAND", "FENSTER", "MOEBEL"]
EXT_MAX = 653   # $EXTMAX (653, 653): bounds -1..654, range 655, scale 100
SPREAD = 220    # insertion points on 0.5 steps over 110 units


def n(v):
    return "%d.0" % v


def block_entities(curves):
    """The 50 entities of KACHEL, in block coordinates 0..5 (base 0, 0)."""
    out = []
    rng = random.Random(11)

    def common(kind, layer="0"):
        out.extend(["0", kind, "8", layer])

    for k in range(10 if curves else 24):  # LINEs
        x1, y1, x2, y2 = (rng.randint(0, 5) for _ in range(4))
        common("LINE", "0" if k % 4 else "WAND")
        if k % 5 == 0:
            out.extend(["6", "BYBLOCK"])
        out.extend(["10", n(x1), "20", n(y1), "30", "0.0", "11", n(x2), "21", n(y2), "31", "0.0"])
    for k in range(8 if curves else 0):  # ARCs with their ends on whole units
        r = rng.randint(1, 2)
        cx, cy = rng.randint(r, 5 - r), rng.randint(r, 5 - r)
        start = rng.choice([0, 90, 180, 270])
        common("ARC")
        out.extend(["10", n(cx), "20", n(cy), "30", "0.0", "40", n(r),
                    "50", n(start), "51", n((start + rng.choice([90, 180, 270])) % 360)])
    for k in range(6 if curves else 0):  # CIRCLEs
        common("CIRCLE", "0" if k % 2 else "MOEBEL")
        out.extend(["10", n(rng.randint(1, 4)), "20", n(rng.randint(1, 4)), "30", "0.0",
                    "40", rng.choice(["0.5", "1.0", "1.5"])])
    for k in range(10):  # closed LWPOLYLINEs of 4 vertices
        common("LWPOLYLINE")
        out.extend(["90", "4", "70", "1", "43", "0.0"])
        x, y = rng.randint(0, 3), rng.randint(0, 3)
        for (dx, dy) in [(0, 0), (2, 0), (2, 2), (0, 2)]:
            out.extend(["10", n(x + dx), "20", n(y + dy)])
            if curves and rng.random() < 0.3:
                out.extend(["42", rng.choice(["0.4142135623730951", "-1.0", "0.25"])])
    for k in range(6):  # open POLYLINEs of 4 vertices
        common("POLYLINE")
        out.extend(["66", "1", "10", "0.0", "20", "0.0", "30", "0.0", "70", "0"])
        for _ in range(4):
            out.extend(["0", "VERTEX", "8", "0", "10", n(rng.randint(0, 5)), "20", n(rng.randint(0, 5)),
                        "30", "0.0"])
        out.extend(["0", "SEQEND", "8", "0"])
    for k in range(10):  # POINTs
        common("POINT")
        out.extend(["10", n(rng.randint(0, 5)), "20", n(rng.randint(0, 5)), "30", "0.0"])
    return out


def coordinate(half_steps):
    """A value on the 0.5 lattice, ending in .005 (as value-line text)."""
    milli = 5 + half_steps * 500 + 20000
    return "%d.%03d" % divmod(milli, 1000)


def pad_codes(lines):
    for k in range(0, len(lines), 2):
        if len(lines[k]) < 3:
            lines[k] = lines[k].rjust(3)
    return lines


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("output")
    ap.add_argument("--inserts", type=int, default=100000)
    ap.add_argument("--curves", action="store_true", help="arcs, circles and bulges in the block")
    ap.add_argument("--ins", help="settings file to write (default: beside the drawing)")
    ap.add_argument("--line-ends", choices=["crlf", "lf"], default="crlf")
    ap.add_argument("--seed", type=int, default=5)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    eol = "\r\n" if args.line_ends == "crlf" else "\n"

    head = ["0", "SECTION", "2", "HEADER",
            "9", "$ACADVER", "1", "AC1009",
            "9", "$EXTMIN", "10", "0.0", "20", "0.0", "30", "0.0",
            "9", "$EXTMAX", "10", n(EXT_MAX), "20", n(EXT_MAX), "30", "0.0",
            "0", "ENDSEC",
            "0", "SECTION", "2", "TABLES",
            "0", "TABLE", "2", "LTYPE", "70", str(len(LINE_TYPES))]
    for name in LINE_TYPES:
        head += ["0", "LTYPE", "2", name, "70", "0", "3", "", "72", "65", "73", "0", "40", "0.0"]
    head += ["0", "ENDTAB", "0", "TABLE", "2", "LAYER", "70", str(len(LAYERS))]
    for i, name in enumerate(LAYERS):
        head += ["0", "LAYER", "2", name, "70", "0", "62", str(i + 1), "6", LINE_TYPES[i % 3]]
    head += ["0", "ENDTAB", "0", "ENDSEC",
             "0", "SECTION", "2", "BLOCKS",
             "0", "BLOCK", "8", "0", "2", "KACHEL", "70", "0", "10", "0.0", "20", "0.0", "30", "0.0",
             "3", "KACHEL"]
    head += block_entities(args.curves)
    head += ["0", "ENDBLK", "8", "0", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES"]

    tmp = args.output + ".part"
    with open(tmp, "w", encoding="latin-1", newline="") as f:
        def emit(lines):
            text = "\n".join(pad_codes(lines)) + "\n"
            f.write(text if eol == "\n" else text.replace("\n", eol))

        emit(head)
        chunk = []
        for k in range(args.inserts):
            chunk += ["0", "INSERT", "8", LAYERS[1 + k % 3], "2", "KACHEL",
                      "10", coordinate(rng.randrange(SPREAD)), "20", coordinate(rng.randrange(SPREAD)),
                      "30", "0.0"]
            if k % 4 == 0:
                chunk += ["41", "-1.0", "42", "1.0"]
            chunk += ["50", n(rng.choice([0, 90, 180, 270]))]
            if len(chunk) > 20000:
                emit(chunk)
                chunk = []
        emit(chunk + ["0", "ENDSEC", "0", "EOF"])
    os.replace(tmp, args.output)

    ins = args.ins or os.path.splitext(args.output)[0] + ".INS"
    with open(ins, "w", newline="") as f:
        f.write("* Einstellungen der Block-Zeichnung: KACHEL als Geometrie\r\n")
        for i, name in enumerate(LAYERS):
            f.write("E %03d %03d %03d %s\r\n" % (1 + i, 1 + i % 3, 1 + i, name))
        for i, name in enumerate(LINE_TYPES):
            f.write("L %03d %s\r\n" % (1 + i, name))
        f.write("P 007\r\nA KACHEL\r\n")


if __name__ == "__main__":
    main()
