#!/usr/bin/env python3
"""Writes a large R12 ASCII drawing and its matching settings file.

    gen-drawing.py OUT.DXF --size-mb N [--line-ends crlf|lf] [--kind mixed|points65000]
                   [--ins OUT.INS] [--seed S]

The drawing has a HEADER whose $EXTMIN/$EXTMAX enclose every entity, and
where its circles and arcs reach (so the converter reads it once), LTYPE and LAYER tables, a BLOCKS section and an
ENTITIES section with every kind the converter takes over (LINE, CIRCLE, ARC,
POLYLINE/VERTEX/SEQEND with bulges, LWPOLYLINE, POINT, INSERT with
attributes) and some it passes over (TEXT, SOLID).

All points lie on a lattice whose points map to distinct output points in
the middle of an output unit (the extents give a scale of exactly 100 output
units per drawing unit, and lattice coordinates end in .005), so rounding in
the arc end points never creates extra points and end points are shared:

  mixed        250 x 250 lattice, entities near each other (at most 62500 points)
  points65000  260 x 250 lattice = exactly 65000 distinct points; the first
               rows of LINEs visit every lattice point, then LINEs between
               random lattice points (worst case for the point index)

--size-mb counts the bytes the drawing has with LF line ends, so the CR LF
and LF drawings of one size and seed hold the same entities.  The settings
file (default: OUT.INS beside the drawing, never overwriting the drawing)
transfers every layer, line type and block with non-zero numbers.
Standard library only; the output depends only on the arguments.
"""

import argparse
import math
import os
import random
import sys

LINE_TYPES = ["CONTINUOUS", "DASHED", "HIDDEN", "CENTER", "PHANTOM", "DOT",
              "DASHDOT", "BORDER", "DIVIDE"]

LAYERS = ["0", "WANDFLIESE", "WAND", "FENSTER", "TUEREN", "MOEBEL", "BEMASSUNG",
          "ACHSEN", "DACH", "DACH_ZIEGEL", "TREPPE", "STUETZEN", "SANITAER",
          "ELEKTRO", "HEIZUNG", "LUEFTUNG", "GELAENDE", "BAEUME", "WEGE",
          "GRENZEN", "KANAL", "WASSER", "GAS", "STROM", "TELEKOM",
          "BESTAND_ABBRUCH", "NEUBAU_ROHBAU", "NEUBAU_AUSBAU", "HILFSLINIEN",
          "SCHRAFFUR", "TEXTE", "PLANKOPF",
          # longer than the 31 characters a name keeps
          "A_VERY_LONG_LAYER_NAME_BEYOND_THIRTYONE_CHARS",
          "Gebaeude Nord", "Gebaeude Sued", "L-37", "L-38", "L-39", "L-40", "X"]

BLOCKS = ["TUER", "FENSTER", "BAUM", "STUETZE", "LEUCHTE", "STECKDOSE",
          "SCHALTER", "WC", "WASCHBECKEN", "HYDRANT", "SCHACHT", "NORDPFEIL"]

SCALE_UNITS = 100      # output units per drawing unit, exactly
EXT_MAX = 653          # $EXTMAX (653, 653): bounds -1..654, range 655, scale 100


# The header's bounds: every point, and every arc where it reaches, lies
# within them, so the converter keeps the header's extents.
LOW, HIGH = -1.0, EXT_MAX + 1.0


def arc_inside(a, b, bulge):
    """Whether the arc from a to b of this bulge (a string, or None) stays
    within the bounds: its ends do, and so must the points of its circle on
    the axes through its centre that it passes."""
    if bulge is None or float(bulge) == 0.0:
        return True
    bulge = float(bulge)
    dx, dy = b[0] - a[0], b[1] - a[1]
    if dx == 0 and dy == 0:
        return True
    k = (1 - bulge * bulge) / (4 * bulge)
    cx, cy = (a[0] + b[0]) / 2 - k * dy, (a[1] + b[1]) / 2 + k * dx
    r = math.hypot(a[0] - cx, a[1] - cy)
    start, sweep = math.atan2(a[1] - cy, a[0] - cx), 4 * math.atan(bulge)
    for q, (ux, uy) in enumerate(((1, 0), (0, 1), (-1, 0), (0, -1))):
        to_axis = (q * math.pi / 2 - start) if sweep > 0 else (start - q * math.pi / 2)
        if to_axis % (2 * math.pi) <= abs(sweep):
            x, y = cx + r * ux, cy + r * uy
            if not (LOW < x < HIGH and LOW < y < HIGH):
                return False
    return True


class Lattice:
    """Coordinates of lattice points as value-line strings, in a few styles."""

    def __init__(self, nx, ny, step_milli):
        self.nx, self.ny = nx, ny
        # Three styles of writing the same value: 3 decimals, 6 decimals, and
        # 16 decimals (as some writers do; more digits than a double holds).
        def forms(i):
            milli = 5 + i * step_milli
            whole, frac = divmod(milli, 1000)
            return ("%d.%03d" % (whole, frac), "%d.%03d000" % (whole, frac),
                    "%d.%03d0000000000001" % (whole, frac))
        self.xs = [forms(i) for i in range(nx)]
        self.ys = [forms(j) for j in range(ny)]
        self.step = step_milli / 1000.0


def header_section(out):
    out += ["0", "SECTION", "2", "HEADER",
            "9", "$ACADVER", "1", "AC1009",
            "9", "$INSBASE", "10", "0.0", "20", "0.0", "30", "0.0",
            "9", "$EXTMIN", "10", "0.0", "20", "0.0", "30", "0.0",
            "9", "$EXTMAX", "10", "%d.0" % EXT_MAX, "20", "%d.0" % EXT_MAX, "30", "0.0",
            "9", "$LIMMIN", "10", "0.0", "20", "0.0",
            "9", "$LIMMAX", "10", "420.0", "20", "297.0",
            "9", "$LTSCALE", "40", "1.0",
            "9", "$CLAYER", "8", "0",
            "0", "ENDSEC"]


def tables_section(out):
    out += ["0", "SECTION", "2", "TABLES"]
    out += ["0", "TABLE", "2", "VPORT", "70", "1",
            "0", "VPORT", "2", "*ACTIVE", "70", "0", "10", "0.0", "20", "0.0",
            "11", "1.0", "21", "1.0", "12", "326.5", "22", "326.5", "40", "653.0",
            "0", "ENDTAB"]
    out += ["0", "TABLE", "2", "LTYPE", "70", str(len(LINE_TYPES))]
    for name in LINE_TYPES:
        out += ["0", "LTYPE", "2", name, "70", "0", "3", "Linetype " + name,
                "72", "65", "73", "2", "40", "1.0", "49", "0.5", "49", "-0.5"]
    out += ["0", "ENDTAB"]
    out += ["0", "TABLE", "2", "LAYER", "70", str(len(LAYERS))]
    for i, name in enumerate(LAYERS):
        out += ["0", "LAYER", "2", name, "70", "0", "62", str(1 + i % 255),
                "6", LINE_TYPES[i % len(LINE_TYPES)]]
    out += ["0", "ENDTAB"]
    out += ["0", "TABLE", "2", "STYLE", "70", "1",
            "0", "STYLE", "2", "STANDARD", "70", "0", "40", "0.0", "41", "1.0",
            "50", "0.0", "71", "0", "42", "2.5", "3", "txt", "4", "",
            "0", "ENDTAB"]
    out += ["0", "ENDSEC"]


def blocks_section(out):
    out += ["0", "SECTION", "2", "BLOCKS"]
    for k, name in enumerate(BLOCKS):
        out += ["0", "BLOCK", "8", "0", "2", name, "70", "2" if k % 3 == 0 else "0",
                "10", "0.0", "20", "0.0", "30", "0.0", "3", name]
        out += ["0", "LINE", "8", "0", "10", "-0.5", "20", "-0.5", "30", "0.0",
                "11", "0.5", "21", "0.5", "31", "0.0"]
        out += ["0", "CIRCLE", "8", "0", "10", "0.0", "20", "0.0", "30", "0.0", "40", "0.25"]
        out += ["0", "ARC", "8", "0", "10", "0.0", "20", "0.0", "30", "0.0", "40", "0.5",
                "50", "0.0", "51", "180.0"]
        if k % 3 == 0:
            out += ["0", "ATTDEF", "8", "0", "10", "0.0", "20", "-1.0", "30", "0.0",
                    "40", "0.2", "1", "", "3", "Nummer", "2", "NR", "70", "0"]
        if k > 0:  # a nested reference to the block before
            out += ["0", "INSERT", "8", "0", "2", BLOCKS[k - 1], "10", "1.0", "20", "1.0",
                    "30", "0.0"]
        out += ["0", "ENDBLK", "8", "0"]
    out += ["0", "ENDSEC"]


class EntityWriter:
    def __init__(self, lattice, rng, kind):
        self.lat = lattice
        self.rng = rng
        self.kind = kind
        self.handle = 0x100
        self.layers = LAYERS
        self.visit = 0  # points65000: next lattice row to cover

    def coord(self, i, j, style):
        return self.lat.xs[i][style], self.lat.ys[j][style]

    def style(self):
        r = self.rng.random()
        return 0 if r < 0.5 else (1 if r < 0.85 else 2)

    def near(self, i, j, reach=3):
        lat, rng = self.lat, self.rng
        i2 = min(max(i + rng.randint(-reach, reach), 0), lat.nx - 1)
        j2 = min(max(j + rng.randint(-reach, reach), 0), lat.ny - 1)
        return i2, j2

    def common(self, out, name):
        rng = self.rng
        self.handle += 1
        layer = rng.choice(self.layers)
        out += ["0", name, "5", "%X" % self.handle, "8", layer]
        r = rng.random()
        if r < 0.2:
            out += ["6", rng.choice(LINE_TYPES)]
        elif r < 0.3:
            out += ["62", str(rng.randint(1, 255))]
        return layer

    def line(self, out, a, b):
        s = self.style()
        x1, y1 = self.coord(a[0], a[1], s)
        x2, y2 = self.coord(b[0], b[1], s)
        self.common(out, "LINE")
        out += ["10", x1, "20", y1, "30", "0.0", "11", x2, "21", y2, "31", "0.0"]

    def random_point(self):
        return self.rng.randrange(self.lat.nx), self.rng.randrange(self.lat.ny)

    def vertices(self, count):
        p = self.random_point()
        pts = [p]
        for _ in range(count - 1):
            p = self.near(p[0], p[1], 2)
            pts.append(p)
        return pts

    def bulge(self):
        r = self.rng.random()
        if r < 0.6:
            return None
        return self.rng.choice(["0.0", "0.4142135623730951", "-0.4142135623730951",
                                "1.0", "-1.0", "0.25", "-0.198912367379658"])

    def within(self, bulge, pts, n, closed):
        """The bulge of vertex n, or none where its arc would leave the bounds."""
        if n + 1 < len(pts):
            following = pts[n + 1]
        elif closed:
            following = pts[0]
        else:
            return bulge  # the last vertex of an open polyline: no segment
        a = tuple(float(v) for v in self.coord(pts[n][0], pts[n][1], 0))
        b = tuple(float(v) for v in self.coord(following[0], following[1], 0))
        return bulge if arc_inside(a, b, bulge) else None

    def entity(self, out):
        rng, lat = self.rng, self.lat
        if self.kind == "points65000":
            if self.visit < lat.ny:
                # One row of neighbour LINEs per call until every point is used.
                j = self.visit
                self.visit += 1
                for i in range(lat.nx - 1):
                    self.line(out, (i, j), (i + 1, j))
                return
            self.line(out, self.random_point(), self.random_point())
            return
        r = rng.random()
        if r < 0.36:
            a = self.random_point()
            self.line(out, a, self.near(a[0], a[1]))
        elif r < 0.44:
            s = self.style()
            x, y = self.coord(*self.random_point(), s)
            self.common(out, "CIRCLE")
            radius = rng.choice(["1.3", "2.6", "0.65"])
            if min(float(x), float(y)) - float(radius) <= LOW:
                radius = "0.65"  # near the lower edge: within the bounds
            out += ["10", x, "20", y, "30", "0.0", "40", radius]
        elif r < 0.52:
            # Centre, radius and angles keep both end points on the lattice.
            k = rng.randint(1, 2)
            i = rng.randrange(k, lat.nx - k)
            j = rng.randrange(k, lat.ny - k)
            s = self.style()
            x, y = self.coord(i, j, s)
            start = rng.choice([0, 90, 180, 270])
            end = (start + rng.choice([90, 180, 270])) % 360
            self.common(out, "ARC")
            out += ["10", x, "20", y, "30", "0.0", "40", "%.1f" % (k * lat.step),
                    "50", "%d.0" % start, "51", "%d.0" % end]
        elif r < 0.62:
            pts = self.vertices(rng.randint(3, 8))
            closed = rng.random() < 0.4
            layer = self.common(out, "POLYLINE")
            out += ["66", "1", "10", "0.0", "20", "0.0", "30", "0.0", "70", "1" if closed else "0"]
            for n, (i, j) in enumerate(pts):
                s = self.style()
                x, y = self.coord(i, j, s)
                self.handle += 1
                out += ["0", "VERTEX", "5", "%X" % self.handle, "8", layer,
                        "10", x, "20", y, "30", "0.0"]
                b = self.within(self.bulge(), pts, n, closed)
                if b is not None:
                    out += ["42", b]
                out += ["70", "0"]
            self.handle += 1
            out += ["0", "SEQEND", "5", "%X" % self.handle, "8", "0"]
        elif r < 0.72:
            pts = self.vertices(rng.randint(2, 10))
            closed = rng.random() < 0.4
            self.common(out, "LWPOLYLINE")
            out += ["90", str(len(pts)), "70", "1" if closed else "0", "43", "0.0"]
            for n, (i, j) in enumerate(pts):
                s = self.style()
                x, y = self.coord(i, j, s)
                out += ["10", x, "20", y]
                b = self.within(self.bulge(), pts, n, closed)
                if b is not None:
                    out += ["42", b]
        elif r < 0.77:
            x, y = self.coord(*self.random_point(), self.style())
            self.common(out, "POINT")
            out += ["10", x, "20", y, "30", "0.0"]
        elif r < 0.87:
            k = rng.randrange(len(BLOCKS))
            x, y = self.coord(*self.random_point(), self.style())
            self.common(out, "INSERT")
            attributes = k % 3 == 0
            if attributes:
                out += ["66", "1"]
            out += ["2", BLOCKS[k], "10", x, "20", y, "30", "0.0",
                    "41", "1.0", "42", "1.0", "50", rng.choice(["0.0", "90.0", "33.5"])]
            if attributes:
                self.handle += 1
                out += ["0", "ATTRIB", "5", "%X" % self.handle, "8", "0", "10", x, "20", y,
                        "30", "0.0", "40", "0.2", "1", str(self.handle), "2", "NR", "70", "0"]
                self.handle += 1
                out += ["0", "SEQEND", "5", "%X" % self.handle, "8", "0"]
        elif r < 0.97:
            x, y = self.coord(*self.random_point(), self.style())
            self.common(out, "TEXT")
            out += ["10", x, "20", y, "30", "0.0", "40", "0.35",
                    "1", "Raum %d Flaeche %.2f m2" % (rng.randrange(1000), rng.random() * 80),
                    "50", "0.0", "7", "STANDARD"]
        else:
            a = self.random_point()
            b = self.near(a[0], a[1], 1)
            xa, ya = self.coord(a[0], a[1], 0)
            xb, yb = self.coord(b[0], b[1], 0)
            self.common(out, "SOLID")
            out += ["10", xa, "20", ya, "30", "0.0", "11", xb, "21", ya, "31", "0.0",
                    "12", xa, "22", yb, "32", "0.0", "13", xb, "23", yb, "33", "0.0"]



def pad_codes(lines):
    # Group codes right-aligned in three columns, as R12 writers do; every
    # even position of a list built here is a code line.
    for k in range(0, len(lines), 2):
        code = lines[k]
        if len(code) < 3:
            lines[k] = code.rjust(3)
    return lines


def write_settings(path):
    with open(path, "w", newline="") as f:
        w = lambda s: f.write(s + "\r\n")
        w("* Einstellungen der Benchmark-Zeichnung: alles wird uebertragen")
        for i, name in enumerate(LAYERS):
            w("E %03d %03d %03d %s" % (1 + i % 99, 1 + i % 9, 1 + (3 * i) % 99, name[:31]))
        for i, name in enumerate(LINE_TYPES):
            w("L %03d %s" % (1 + i, name))
        w("P 007")
        # Every group 2 of the BLOCKS section names a block, the tag of an
        # attribute definition too: NR gets a record as settings generation gives it one.
        for i, name in enumerate(BLOCKS + ["NR"]):
            w("B %03d %s" % (10 + i, name))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("output")
    ap.add_argument("--size-mb", type=float, required=True)
    ap.add_argument("--line-ends", choices=["crlf", "lf"], default="crlf")
    ap.add_argument("--kind", choices=["mixed", "points65000"], default="mixed")
    ap.add_argument("--ins", help="settings file to write (default: beside the drawing)")
    ap.add_argument("--seed", type=int, default=5)
    args = ap.parse_args()

    rng = random.Random(args.seed)
    if args.kind == "points65000":
        lattice = Lattice(260, 250, 2500)
    else:
        lattice = Lattice(250, 250, 2600)
    target = int(args.size_mb * 1000 * 1000)
    eol = "\r\n" if args.line_ends == "crlf" else "\n"

    tmp = args.output + ".part"
    lf_bytes = 0
    with open(tmp, "w", encoding="latin-1", newline="") as f:
        def emit(lines):
            nonlocal lf_bytes
            pad_codes(lines)
            text = "\n".join(lines) + "\n"
            lf_bytes += len(text)
            f.write(text if eol == "\n" else text.replace("\n", eol))

        head = []
        header_section(head)
        tables_section(head)
        blocks_section(head)
        head += ["0", "SECTION", "2", "ENTITIES"]
        emit(head)
        writer = EntityWriter(lattice, rng, args.kind)
        tail_bytes = len("  0\nENDSEC\n  0\nEOF\n")
        while lf_bytes + tail_bytes < target:
            chunk = []
            while len(chunk) < 20000:
                writer.entity(chunk)
            emit(chunk)
        emit(["0", "ENDSEC", "0", "EOF"])
    os.replace(tmp, args.output)

    ins = args.ins
    if ins is None:
        stem, _ = os.path.splitext(args.output)
        ins = stem + ".INS"
    if os.path.abspath(ins) == os.path.abspath(args.output):
        sys.exit("the settings file would overwrite the drawing")
    write_settings(ins)


if __name__ == "__main__":
    main()
