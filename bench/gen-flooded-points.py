#!/usr/bin/env python3
"""Writes a drawing of POINTs aimed at the point index, or of random points, and its settings.

    gen-flooded-points.py OUT.DXF [--random] [--points 65000] [--repeats 10] [--slots 4]
                          [--ins OUT.INS] [--seed S]

The drawing has a header whose extents give exactly 100 output units per
drawing unit (as in gen-drawing.py: every coordinate ends in .005, so that
its output value is exact) and an ENTITIES section of POINT entities: N
distinct points (default 65000), written in the same order REPEATS times
(default 10).  By default the points are those whose output coordinates an
unseeded multiplicative index, slot = ((x << 32 | y) * 0x9E3779B97F4A7C15)
>> 47 of 2^17 slots, puts into the same SLOTS neighbouring slots: a sender
who knows a fixed hash can aim every point at one run of slots, and each
search then walks all the points before it.  With --random the points are
as many distinct ones spread at random: the same size of drawing, the same
work without the aim.  Standard library only; the output depends only on
the arguments.
"""

import argparse
import bisect
import os
import random

MULTIPLIER = 0x9E3779B97F4A7C15
MASK64 = (1 << 64) - 1
SLOT_SHIFT = 64 - 17
LOW, HIGH = 100, 65300  # output coordinates well inside the header's extents
EXT_MAX = 653


def aimed_points(count, slots, rng):
    """Distinct (X, Y) whose unseeded slot lies in [first, first + slots)."""
    first = rng.randrange(1 << 17)
    wanted = [(first + k) % (1 << 17) for k in range(slots)]
    by_y = sorted(((y * MULTIPLIER) & MASK64, y) for y in range(LOW, HIGH + 1))
    products = [p for p, _ in by_y]
    points = []
    for x in range(LOW, HIGH + 1):
        base = ((x << 32) * MULTIPLIER) & MASK64
        for slot in wanted:
            # y * MULTIPLIER in [slot << 47, (slot + 1) << 47) - base, modulo 2^64
            lo = ((slot << SLOT_SHIFT) - base) & MASK64
            hi = lo + (1 << SLOT_SHIFT)
            ranges = [(lo, min(hi, 1 << 64))]
            if hi > (1 << 64):
                ranges.append((0, hi - (1 << 64)))
            for a, b in ranges:
                for k in range(bisect.bisect_left(products, a), bisect.bisect_left(products, b)):
                    points.append((x, by_y[k][1]))
        if len(points) >= count:
            break
    if len(points) < count:
        raise SystemExit("only %d points aim at %d slots; ask for more slots" % (len(points), slots))
    rng.shuffle(points)
    return points[:count]


def random_points(count, rng):
    seen = set()
    points = []
    while len(points) < count:
        p = (rng.randint(LOW, HIGH), rng.randint(LOW, HIGH))
        if p not in seen:
            seen.add(p)
            points.append(p)
    return points


def coordinate(v):
    """The drawing value whose output value is exactly v: (value + 1) * 100 = v + 0.5."""
    milli = v * 10 - 995
    return "%d.%03d" % divmod(milli, 1000)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("output")
    ap.add_argument("--random", action="store_true")
    ap.add_argument("--points", type=int, default=65000)
    ap.add_argument("--repeats", type=int, default=10)
    ap.add_argument("--slots", type=int, default=4)
    ap.add_argument("--ins", help="settings file to write (default: beside the drawing)")
    ap.add_argument("--seed", type=int, default=3)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    points = random_points(args.points, rng) if args.random else \
        aimed_points(args.points, args.slots, rng)

    head = ["  0", "SECTION", "  2", "HEADER",
            "  9", "$EXTMIN", " 10", "0.0", " 20", "0.0",
            "  9", "$EXTMAX", " 10", "%d.0" % EXT_MAX, " 20", "%d.0" % EXT_MAX,
            "  0", "ENDSEC", "  0", "SECTION", "  2", "ENTITIES"]
    pass_lines = []
    for x, y in points:
        pass_lines += ["  0", "POINT", "  8", "0", " 10", coordinate(x), " 20", coordinate(y)]
    one_pass = "\r\n".join(pass_lines) + "\r\n"
    tmp = args.output + ".part"
    with open(tmp, "w", encoding="ascii", newline="") as f:
        f.write("\r\n".join(head) + "\r\n")
        for _ in range(args.repeats):
            f.write(one_pass)
        f.write("  0\r\nENDSEC\r\n  0\r\nEOF\r\n")
    os.replace(tmp, args.output)

    ins = args.ins
    if ins is None:
        ins = os.path.splitext(args.output)[0] + ".INS"
    with open(ins, "w", newline="") as f:
        f.write("E 001 001 001 0\r\nL 001 CONTINUOUS\r\nP 007\r\n")


if __name__ == "__main__":
    main()
