#!/usr/bin/env python3
"""Writes small drawings whose A-record blocks ask for vast geometry, and their settings.

    gen-block-bombs.py DIR

Writes into DIR, each with its settings file (every block an A record):

  ARRAY   one INSERT of a one-line block, 32767 x 32767 cells at spacing 0
          (1 073 676 289 lines from a few hundred bytes);
  NESTED  blocks N0 .. N15, each of ten INSERTs of the next, N15 one line,
          and one INSERT of N0 (10^15 lines; the nesting stops at 16 levels);
  WRAP    4096 x 4097 cells of a block of 256 lines (4 296 015 872 lines,
          more than 32 bits count);
  MINUS, ZERO, ONE   one cell of the one-line block, written with the array
          counts -1, 0 and 1: the same drawing.

A conversion places at most 50 000 000 entities from blocks, so the first
three end with message 13 and leave no file behind.  Standard library only.
"""

import os
import sys

HEAD = [(0, "SECTION"), (2, "HEADER"), (9, "$EXTMIN"), (10, "0"), (20, "0"),
        (9, "$EXTMAX"), (10, "100"), (20, "100"), (0, "ENDSEC")]


def groups(pairs):
    return "".join("%3d\r\n%s\r\n" % (c, v) for c, v in pairs)


def block(name, entities):
    return [(0, "BLOCK"), (8, "0"), (2, name), (70, "0"), (10, "0"), (20, "0")] + entities + \
        [(0, "ENDBLK")]


def line(k=0):
    return [(0, "LINE"), (8, "0"), (10, "1"), (20, "1"), (11, "2"), (21, str(3 + k))]


def insert(name, columns="1", rows="1"):
    return [(0, "INSERT"), (8, "0"), (2, name), (10, "5"), (20, "5"), (70, columns),
            (71, rows), (44, "0"), (45, "0")]


def write(folder, stem, blocks, entities, names):
    pairs = HEAD + [(0, "SECTION"), (2, "BLOCKS")] + blocks + [(0, "ENDSEC"), (0, "SECTION"),
                                                               (2, "ENTITIES")] + entities + \
        [(0, "ENDSEC"), (0, "EOF")]
    with open(os.path.join(folder, stem + ".DXF"), "w", newline="") as f:
        f.write(groups(pairs))
    with open(os.path.join(folder, stem + ".INS"), "w", newline="") as f:
        f.write("E 001 001 001 0\r\nL 001 CONTINUOUS\r\n" + "".join("A %s\r\n" % n for n in names))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    write(folder, "ARRAY", block("T", line()), insert("T", "32767", "32767"), ["T"])
    nested = []
    for k in range(16):
        content = line() if k == 15 else sum((insert("N%d" % (k + 1)) for _ in range(10)), [])
        nested += block("N%d" % k, content)
    write(folder, "NESTED", nested, insert("N0"), ["N%d" % k for k in range(16)])
    wide = block("W", sum((line(k) for k in range(256)), []))
    write(folder, "WRAP", wide, insert("W", "4096", "4097"), ["W"])
    for stem, count in (("MINUS", "-1"), ("ZERO", "0"), ("ONE", "1")):
        write(folder, stem, block("T", line()), insert("T", count, count), ["T"])


if __name__ == "__main__":
    main()
