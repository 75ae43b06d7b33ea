#!/usr/bin/env bash
# Feeds 1 GB of generated junk through a named pipe as PLAN.DXF into the
# release build, once with a PLAN.INS beside it (conversion: the drawing,
# which cannot be read twice from a pipe, is copied aside while it is read)
# and once without (settings generation), and measures the peak resident
# memory of each run with /usr/bin/time -v.  Fails when a run stops reading
# early or a peak exceeds the limit.  Not part of the tests: run it by hand.
#   JUNK_MB       megabytes fed per run (default 1024)
#   RSS_LIMIT_KB  highest peak accepted (default 8192, that is 8 MB)
set -euo pipefail
cd "$(dirname "$0")/.."
junk_mb=${JUNK_MB:-1024}
limit_kb=${RSS_LIMIT_KB:-8192}

if [ ! -x /usr/bin/time ]; then
    echo "junk-pipe: /usr/bin/time is missing (Debian: apt-get install time)" >&2
    exit 1
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target dxf-tzp >/dev/null
binary="$PWD/build/dxf-tzp"

work=$(mktemp -d "${TMPDIR:-/tmp}/dxf-tzp-junk-pipe-XXXXXX")
writer=""
cleanup() {
    if [ -n "$writer" ]; then kill "$writer" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# One block of 4 MB of junk, repeated: DXF-like group pairs with random
# entities, names and numbers (a limited set of names, so that settings
# generation never reaches a table's capacity and reads to the end), raw
# random bytes, lines of many kilobytes, lone CRs and NULs.  Never a 0x1A,
# which would end the drawing.
python3 - "$work/block" <<'PY'
import random, sys
rng = random.Random(1)
KINDS = ["LINE", "ARC", "CIRCLE", "POINT", "INSERT", "POLYLINE", "VERTEX", "SEQEND",
         "LWPOLYLINE", "TEXT", "SOLID", "3DFACE", "DIMENSION", "ATTDEF", "SHAPE", "ENDSEC"]
def number():
    r = rng.random()
    if r < 0.6: return "%.6f" % rng.uniform(-1e4, 1e4)
    if r < 0.8: return "%.17g" % rng.uniform(-1e12, 1e12)
    return rng.choice(["1e+20", "-1e+20", "nan", "inf", "-0", "1e308", "0x1p+3", "12,5", "", "+"])
def pair(code, value):
    return "%3d\n%s\n" % (code, value)
def dxf_piece():
    r = rng.random()
    if r < 0.05:
        return (pair(0, "SECTION") + pair(2, "HEADER") + pair(9, "$EXTMIN") + pair(10, number()) +
                pair(20, number()) + pair(9, "$EXTMAX") + pair(10, number()) + pair(20, number()) +
                pair(0, "ENDSEC"))
    if r < 0.10:
        return (pair(0, "SECTION") + pair(2, "TABLES") + pair(0, "TABLE") + pair(2, "LAYER") +
                "".join(pair(0, "LAYER") + pair(2, "L%d" % rng.randrange(40)) + pair(6, "T%d" % rng.randrange(40))
                        for _ in range(5)) + pair(0, "ENDTAB") + pair(0, "ENDSEC") +
                pair(0, "SECTION") + pair(2, "BLOCKS") + pair(2, "B%d" % rng.randrange(40)) + pair(0, "ENDSEC"))
    if r < 0.15:
        return pair(0, "SECTION") + pair(2, "ENTITIES")
    s = pair(0, rng.choice(KINDS)) + pair(8, "L%d" % rng.randrange(40))
    for _ in range(rng.randrange(1, 12)):
        code = rng.choice([2, 6, 10, 20, 11, 21, 40, 42, 50, 51, 70, 90, 30])
        if code == 2: value = "B%d" % rng.randrange(40)
        elif code == 6: value = "T%d" % rng.randrange(40)
        elif code == 70: value = str(rng.randrange(256))
        else: value = number()
        s += pair(code, value)
    return s
def raw_piece():
    data = bytes(rng.randrange(256) for _ in range(rng.randrange(64, 2048)))
    return data.replace(b"\x1a", b"\x1b").decode("latin-1")
out = []
size = 0
while size < 4 << 20:
    r = rng.random()
    if r < 0.75: piece = dxf_piece()
    elif r < 0.90: piece = raw_piece()
    elif r < 0.95: piece = "x" * rng.randrange(1000, 20000) + "\n"
    else: piece = rng.choice(["\r" * 300, "\0" * 300 + "\n", "\r\n" * 50, "  0\r\n"])
    out.append(piece)
    size += len(piece)
open(sys.argv[1], "wb").write("".join(out).encode("latin-1"))
PY
block_mb=$(( $(stat -c %s "$work/block") >> 20 ))
repeats=$(( (junk_mb + block_mb - 1) / block_mb ))

{
    printf 'E 001 001 001 L%d\r\n' $(seq 0 39)
    printf 'L 001 T%d\r\n' $(seq 0 39)
    printf 'B 001 B%d\r\n' $(seq 0 39)
    printf 'P 005\r\n'
} > "$work/settings.ins"

failed=0
measure() {
    local mode=$1
    local dir="$work/$mode"
    mkdir -p "$dir"
    if [ "$mode" = conversion ]; then cp "$work/settings.ins" "$dir/PLAN.INS"; fi
    mkfifo "$dir/PLAN.DXF"
    (for _ in $(seq "$repeats"); do cat "$work/block"; done > "$dir/PLAN.DXF") &
    writer=$!
    local rc=0 start end
    start=$(date +%s%N)
    (cd "$dir" && /usr/bin/time -v -o "$dir/time.txt" "$binary" PLAN </dev/null >"$dir/stdout") || rc=$?
    end=$(date +%s%N)
    local wrc=0
    wait "$writer" || wrc=$?
    writer=""
    local peak
    peak=$(sed -n 's/^\s*Maximum resident set size (kbytes): //p' "$dir/time.txt")
    local ms=$(( (end - start) / 1000000 ))
    printf 'junk-pipe: %-10s %5d MB in %d.%03d s, exit code %d, peak RSS %d KB\n' \
        "$mode" $((repeats * block_mb)) $((ms / 1000)) $((ms % 1000)) "$rc" "$peak"
    printf '  its last console lines: %s\n' "$(tail -c 160 "$dir/stdout" | LC_ALL=C tr -c '[:print:]' ' ')"
    if [ "$wrc" -ne 0 ]; then
        echo "junk-pipe: $mode: the program stopped reading before the end of the pipe"
        failed=1
    fi
    if [ "$rc" -gt 9 ] || [ "$peak" -gt "$limit_kb" ]; then
        echo "junk-pipe: $mode: FAILED (limit $limit_kb KB)"
        failed=1
    fi
    rm -rf "$dir"
}
measure generation
measure conversion
exit "$failed"
