#!/usr/bin/env python3
"""Writes the pixels of an 8-bit RGB or RGBA PNG file as plain bytes.

    png_pixels.py PICTURE.png

Standard output: the line "WIDTH HEIGHT\\n", then WIDTH x HEIGHT pixels of
four bytes (red, green, blue, alpha), row by row from the top.  Standard
library only; interlaced files and other colour types are refused (exit 1).
"""

import struct
import sys
import zlib


def pixels(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError("only 8-bit RGB or RGBA without interlacing")
    channels = 4 if colour == 6 else 3
    stride = width * channels
    raw = zlib.decompress(idat)
    out = bytearray()
    previous = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        row = bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                guess = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                row[i] = (row[i] + guess) & 255
        previous = row
        if channels == 4:
            out += row
        else:
            for i in range(0, stride, 3):
                out += row[i:i + 3] + b"\xff"
    return width, height, bytes(out)


def main():
    try:
        with open(sys.argv[1], "rb") as f:
            width, height, data = pixels(f.read())
    except (OSError, ValueError, IndexError, TypeError, zlib.error, struct.error) as e:
        print("png_pixels: %s" % e, file=sys.stderr)
        return 1
    sys.stdout.buffer.write(b"%d %d\n" % (width, height) + data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
