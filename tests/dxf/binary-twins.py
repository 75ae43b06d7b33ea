#!/usr/bin/python3
"""Twins: drawings written both in the text form and in the binary form of the
drawing exchange format, and the check that the converter gives the same bytes
for both in every mode.

  binary-twins.py write OUT [--corpus DIR]... [--binaries DIR] [--fixtures]
  binary-twins.py check DXF_TZP DIR...

`write` needs ezdxf (Debian: python3-ezdxf, for /usr/bin/python3).  It writes
NAME.text.dxf and NAME.binary.dxf into OUT for
  - the generated drawings (every entity kind the converter knows and some it
    passes over, blocks, curves, long and non-ASCII names; R12, R2000, R2018);
  - every drawing of each --corpus folder that ezdxf loads, saved both ways;
  - every binary drawing of the --binaries folder, written tag for tag in the
    text form (doubles as Python's shortest repr, chunks in hexadecimal).
--fixtures writes only the generated drawings (the twins kept under tests/).

`check` runs the converter on each twin in DIR, both forms side by side as
PLAN.DXF: settings generation, conversion with every number of the
generated settings made non-zero, the listing (-t), and -u against a
settings file that lacks every second record; exit code, standard output,
standard error and the written files must be the same bytes, and every run
must end with one of the program's exit codes (no sanitizer report).  Exit
code 1 when a twin fails, 0 otherwise.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile


# ---- writing the twins -------------------------------------------------------

def generated(ezdxf, version):
    """A drawing with every entity kind, blocks, curves, long and non-ASCII names."""
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    utf8 = version >= "R2007"
    layers = ["Wand", "Wand Süd", "Fenster-Öffnung-mit-sehr-langem-Namen-über-31-Zeichen",
              "L" * 80, "0"]
    if utf8:
        layers.append("图层 平面")
    for name in layers:
        if name not in doc.layers:
            doc.layers.add(name)
    for name in ("DASHED", "CENTER"):
        if name not in doc.linetypes:
            doc.linetypes.add(name, pattern=[0.75, 0.5, -0.25], description=name)
    block = doc.blocks.new("Baum Ä")
    block.add_circle((0, 0), 1.5, dxfattribs={"layer": "0"})
    block.add_line((-1, 0), (1, 0), dxfattribs={"layer": "Wand"})
    outer = doc.blocks.new("Aussen-Block-mit-einem-langen-Namen-von-vierzig")
    outer.add_blockref("Baum Ä", (3, 3))
    outer.add_arc((0, 0), 2, 10, 170)
    at = {"layer": "Wand", "linetype": "DASHED"}
    msp.add_point((1.25, 2.5), dxfattribs={"layer": "Wand Süd"})
    msp.add_line((0, 0), (100.123456789, 50.5), dxfattribs=at)
    msp.add_line((1e-7, 3.3333333333333335), (99.99999999999999, 0.1), dxfattribs={"layer": layers[3]})
    msp.add_circle((50, 50), 12.75, dxfattribs={"layer": layers[2]})
    msp.add_arc((20, 70), 8, 30, 300, dxfattribs={"layer": "Wand"})
    msp.add_circle((70, 20), 4, dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_arc((30, 30), 5, 0, 90, dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_circle((10, 10), 3, dxfattribs={"extrusion": (0.6, 0, 0.8)})
    msp.add_polyline2d([(0, 0, 0, 0, 0.5), (10, 0, 0, 0, 0), (10, 10, 0, 0, -1), (0, 10)],
                       format="xyseb", close=True, dxfattribs={"layer": "Wand"})
    msp.add_polyline3d([(0, 0, 0), (5, 5, 5), (9, 1, 2)])
    mesh = msp.add_polymesh((3, 3))
    for m in range(3):
        for n in range(3):
            mesh.set_mesh_vertex((m, n), (m * 2.0, n * 2.0, m * n * 0.5))
    msp.add_3dface([(0, 0, 0), (4, 0, 0), (4, 4, 1), (0, 4, 1)])
    msp.add_solid([(60, 60), (70, 60), (60, 70)])
    msp.add_text("T" * 300 + " länger als eine Zeile")  # a value line beyond 254 characters
    msp.add_text("Grundriß Erdgeschoß", dxfattribs={"layer": "Wand Süd", "height": 2.5}).set_placement((5, 95))
    msp.add_blockref("Baum Ä", (40, 40), dxfattribs={"xscale": 2, "yscale": 2, "rotation": 30})
    msp.add_blockref("Aussen-Block-mit-einem-langen-Namen-von-vierzig", (80, 80))
    msp.add_blockref("Baum Ä", (90, 10), dxfattribs={"extrusion": (0, 0, -1)})
    line = msp.add_line((5, 5), (6, 6))
    line.set_xdata("ACAD", [(1000, "Beschriftung"), (1040, 2.5), (1070, 7), (1071, 123456),
                           (1010, (1.5, 2.5, 0)), (1004, b"\x01\x02\xfe")])
    if version > "R12":
        msp.add_lwpolyline([(0, 20, 0.25), (15, 20, 0), (15, 35, -0.5), (0, 35, 0)],
                           format="xyb", close=True, dxfattribs=at)
        msp.add_spline([(0, 0), (10, 20), (30, 15), (50, 40), (60, 0)], dxfattribs={"layer": "Wand"})
        msp.add_spline_control_frame([(0, 50), (20, 70), (40, 50), (60, 80)])
        msp.add_ellipse((50, 80), major_axis=(10, 4), ratio=0.4, start_param=0.3, end_param=5.1)
        msp.add_ellipse((20, 20), major_axis=(0, 6), ratio=0.5)
        msp.add_mtext("Mehrzeilig\\Pzweite Zeile", dxfattribs={"layer": "Wand"}).set_location((5, 90))
        hatch = msp.add_hatch(color=3)
        hatch.paths.add_polyline_path([(0, 0), (5, 0), (5, 5)], is_closed=True)
        psp = doc.layout()
        psp.add_line((0, 0), (420, 297))
        if utf8:
            msp.add_line((1, 1), (2, 2), dxfattribs={"layer": "图层 平面"})
    doc.header["$EXTMIN"] = (-5, -5, 0)
    doc.header["$EXTMAX"] = (120, 120, 0)
    return doc


def save_twins(doc, out, name):
    paths = [os.path.join(out, name + form) for form in (".text.dxf", ".binary.dxf")]
    try:
        doc.saveas(paths[0])
        doc.saveas(paths[1], fmt="bin")
    except Exception:  # a drawing ezdxf cannot save leaves no half twin
        for path in paths:
            if os.path.exists(path):
                os.remove(path)
        raise


def text_twin_of_binary(path, target):
    """A binary drawing written tag for tag in the text form.  A string holds
    what a text line can hold: its characters before an LF or a 0x1A (some
    writers put the lines of an MTEXT into one binary string)."""
    from ezdxf.lldxf.tagger import binary_tags_loader
    data = open(path, "rb").read()
    version = re.search(rb"\$ACADVER\x00+\x01?\x00?(AC\d{4})", data)
    utf8 = version is not None and version.group(1) >= b"AC1021"
    lines = []
    for tag in binary_tags_loader(data):
        value = tag.value
        if isinstance(value, bytes):
            value = value.hex().upper()
        elif isinstance(value, float):
            value = repr(value)
        elif isinstance(value, str):
            value = re.split(r"[\n\x1a]", value)[0]
        lines.append("%3d\n%s\n" % (tag.code, value))
    encoding = "utf-8" if utf8 else "cp1252"
    with open(target, "wb") as f:
        f.write("".join(lines).encode(encoding, errors="surrogateescape"))


def write(args):
    import ezdxf
    from ezdxf import recover
    os.makedirs(args.out, exist_ok=True)
    for version in ("R12", "R2000", "R2018"):
        save_twins(generated(ezdxf, version), args.out, "kinds-" + version.lower())
    if args.fixtures:
        return 0
    skipped = []
    for folder in args.corpus:
        for entry in sorted(os.listdir(folder)):
            if not entry.lower().endswith(".dxf"):
                continue
            path = os.path.join(folder, entry)
            try:
                try:
                    doc = ezdxf.readfile(path)
                except Exception:  # the recovering reader takes more
                    doc, _ = recover.readfile(path)
                save_twins(doc, args.out, entry[:-4])
            except Exception as error:  # ezdxf refuses some real drawings: they have no twin
                skipped.append(f"{entry} ({type(error).__name__})")
    if args.binaries:
        for entry in sorted(os.listdir(args.binaries)):
            path = os.path.join(args.binaries, entry)
            if open(path, "rb").read(22) != b"AutoCAD Binary DXF\r\n\x1a\x00":
                continue
            stem = os.path.join(args.out, entry[:-4])
            shutil.copyfile(path, stem + ".binary.dxf")
            text_twin_of_binary(path, stem + ".text.dxf")
    if skipped:
        print("binary-twins: no twin (ezdxf cannot load): " + ", ".join(skipped))
    return 0


# ---- checking the twins ------------------------------------------------------

def nonzero(ins):
    """Every number of a generated settings file non-zero: everything transferred."""
    out, layer = [], 0
    for line in ins.splitlines(keepends=True):
        if re.match(rb"E\s", line):
            layer += 1
            line = re.sub(rb"^E\s+\d+\s+\d+\s+\d+",
                          b"E %03d %03d %03d" % ((layer - 1) % 99 + 1, (layer * 7) % 99 + 1,
                                                 (layer * 13) % 99 + 1), line)
        elif re.match(rb"[LB]\s", line):
            line = re.sub(rb"^([LB])\s+\d+", rb"\1 001", line)
        elif re.match(rb"P\s", line):
            line = re.sub(rb"^P\s+\d+", b"P 005", line)
        out.append(line)
    return b"".join(out)


def every_second_record_left_out(ins):
    out, n = [], 0
    for line in ins.splitlines(keepends=True):
        if re.match(rb"[ELB]\s", line):
            n += 1
            if n % 2 == 0:
                continue
        out.append(line)
    return b"".join(out)


def run(binary, folder, *options):
    p = subprocess.run([binary, "PLAN", *options], cwd=folder, capture_output=True, timeout=120)
    files = {}
    for name in sorted(os.listdir(folder)):
        if name != "PLAN.DXF":
            files[name] = open(os.path.join(folder, name), "rb").read()
    return p.returncode, p.stdout, p.stderr, files


def check_twin(binary, text, binary_form, work):
    """The first difference of the two forms, or None."""
    folders = []
    for i, drawing in enumerate((text, binary_form)):
        folder = os.path.join(work, str(i))
        os.makedirs(folder)
        shutil.copyfile(drawing, os.path.join(folder, "PLAN.DXF"))
        folders.append(folder)

    def each(step, *options, prepare=None):
        results = []
        for folder in folders:
            if prepare is not None:
                prepare(folder)
            results.append(run(binary, folder, *options))
            code, errors = results[-1][0], results[-1][2]
            if not 0 <= code <= 13 or b"Sanitizer" in errors:
                return f"{step}: the run ended with {code}: {errors[-400:]!r}"
        if results[0] != results[1]:
            what = ["exit code", "standard output", "standard error", "files"]
            differ = [w for w, a, b in zip(what, results[0], results[1]) if a != b]
            return f"{step}: {', '.join(differ)} differ"
        return None

    def settings(content):
        def put(folder):
            for name in ("PLAN.TZP",):
                if os.path.exists(os.path.join(folder, name)):
                    os.remove(os.path.join(folder, name))
            with open(os.path.join(folder, "PLAN.INS"), "wb") as f:
                f.write(content)
        return put

    failure = each("settings generation")
    if failure:
        return failure
    ins_path = os.path.join(folders[0], "PLAN.INS")
    if not os.path.exists(ins_path):
        return None  # ended with a message, the same for both
    generated_ins = open(ins_path, "rb").read()
    full = nonzero(generated_ins)
    for step, options, content in (("conversion", (), full), ("listing", ("-t",), full),
                                   ("update (-u)", ("-u",), every_second_record_left_out(full))):
        failure = each(step, *options, prepare=settings(content))
        if failure:
            return failure
    return None


def check(args):
    binary = os.path.abspath(args.binary)
    twins = []
    for folder in args.dirs:
        for entry in sorted(os.listdir(folder)):
            if entry.endswith(".text.dxf"):
                stem = os.path.join(folder, entry[:-len(".text.dxf")])
                if os.path.exists(stem + ".binary.dxf"):
                    twins.append(stem)
    failed = 0
    for stem in twins:
        with tempfile.TemporaryDirectory() as work:
            failure = check_twin(binary, stem + ".text.dxf", stem + ".binary.dxf", work)
        if failure:
            failed += 1
            print(f"binary-twins: {os.path.basename(stem)}: {failure}")
    print(f"binary-twins: {len(twins) - failed} of {len(twins)} twins give the same bytes")
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)
    w = sub.add_parser("write")
    w.add_argument("out")
    w.add_argument("--corpus", action="append", default=[])
    w.add_argument("--binaries")
    w.add_argument("--fixtures", action="store_true")
    c = sub.add_parser("check")
    c.add_argument("binary")
    c.add_argument("dirs", nargs="+")
    args = parser.parse_args()
    return write(args) if args.command == "write" else check(args)


if __name__ == "__main__":
    sys.exit(main())
