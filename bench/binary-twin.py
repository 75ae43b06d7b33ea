#!/usr/bin/python3
"""Writes the binary twin of a text drawing, tag for tag, with ezdxf's tag
reader and binary tag writer (Debian: python3-ezdxf, for /usr/bin/python3).

    binary-twin.py IN.DXF OUT.DXF [--wide]

The group codes are one byte (255 before a larger code) as the drawing's own
edition R12 has them, or two bytes with --wide, as the editions from R13 on
write them.  The tags are streamed: memory stays small for any size.
"""
import argparse

from ezdxf.lldxf.tagger import ascii_tags_loader, tag_compiler
from ezdxf.lldxf.tagwriter import BinaryTagWriter


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("source")
    parser.add_argument("target")
    parser.add_argument("--wide", action="store_true")
    args = parser.parse_args()
    with open(args.source, "rt", encoding="cp1252", errors="surrogateescape") as source, \
            open(args.target, "wb") as target:
        writer = BinaryTagWriter(target, dxfversion="AC1015" if args.wide else "AC1009",
                                 encoding="cp1252")
        writer.write_signature()
        for tag in tag_compiler(ascii_tags_loader(source)):
            writer.write_tag(tag)


if __name__ == "__main__":
    main()
