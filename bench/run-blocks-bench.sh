#!/usr/bin/env bash
# Times the conversion of drawings built from blocks against an ordinary
# drawing, per output record.
#
#   bench/run-blocks-bench.sh [--inserts 100000] [--mixed-mb 200] [--runs 5]
#                             [--dir DIR] [--binary PATH]
#
# Builds a release binary in build-bench/ (unless --binary names one),
# generates into DIR (default ${TMPDIR:-/tmp}/dxf-tzp-bench, kept between runs)
# the drawing of bench/gen-blocks.py (N INSERTs of one A block of 50
# entities), the same with --curves, and the mixed drawing of
# bench/gen-drawing.py, converts each --runs times and prints, as a Markdown
# table, the median wall time, the records written (segments, and arcs among
# them), records per second and the peak RSS.  A drawing with curves beyond
# the format's limit converts completely and ends with message 2 (no TZP
# file): its time is still that of the whole conversion.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

inserts=100000
mixed_mb=200
runs=5
dir="${TMPDIR:-/tmp}/dxf-tzp-bench"
binary=""
while [ $# -gt 0 ]; do
    case "$1" in
        --inserts) inserts="$2"; shift 2 ;;
        --mixed-mb) mixed_mb="$2"; shift 2 ;;
        --runs) runs="$2"; shift 2 ;;
        --dir) dir="$2"; shift 2 ;;
        --binary) binary="$(realpath "$2")"; shift 2 ;;
        -h|--help) sed -n '2,17p' "$0"; exit 0 ;;
        *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done

if [ ! -x /usr/bin/time ]; then
    echo "/usr/bin/time is missing (Debian package time)" >&2
    exit 1
fi
if [ -z "$binary" ]; then
    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DDXF_TZP_TESTS=OFF >/dev/null
    cmake --build build-bench -j "$(nproc 2>/dev/null || echo 2)" --target dxf-tzp >/dev/null
    binary="$root/build-bench/dxf-tzp"
fi

mkdir -p "$dir/data"
# gen NAME GENERATOR ARGS...: generates data/NAME.DXF and data/NAME.INS when needed.
gen() {
    local name=$1 generator=$2
    shift 2
    local dxf="$dir/data/$name.DXF"
    if [ ! -f "$dxf" ] || [ "$generator" -nt "$dxf" ]; then
        echo "generating $name ..." >&2
        python3 "$generator" "$dxf" --ins "$dir/data/$name.INS" "$@"
    fi
}
gen "blocks-$inserts" "$root/bench/gen-blocks.py" --inserts "$inserts"
gen "blocks-curves-$inserts" "$root/bench/gen-blocks.py" --inserts "$inserts" --curves
gen "mixed-$mixed_mb-crlf" "$root/bench/gen-drawing.py" --size-mb "$mixed_mb"

scratch=$(mktemp -d "$dir/run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) CPUs, load average $(cut -d' ' -f1-3 /proc/loadavg), $runs runs"
echo
printf '| drawing | MB | exit | ms | points | segments | arcs | records/s (segments) | RSS MB |\n'
printf '|---|---:|---:|---:|---:|---:|---:|---:|---:|\n'
for name in "blocks-$inserts" "blocks-curves-$inserts" "mixed-$mixed_mb-crlf"; do
    ln -sf "$dir/data/$name.DXF" "$scratch/PLAN.DXF"
    cp "$dir/data/$name.INS" "$scratch/PLAN.INS"
    cat "$dir/data/$name.DXF" >/dev/null  # into the page cache
    rm -f "$scratch"/*.ms "$scratch"/*.kb
    code=0
    (cd "$scratch" && "$binary" PLAN >"$scratch/out.txt") || code=$?
    for _ in $(seq "$runs"); do
        t0=$(date +%s%N)
        (cd "$scratch" && /usr/bin/time -v -o "$scratch/time.txt" "$binary" PLAN >/dev/null) || true
        t1=$(date +%s%N)
        echo $(((t1 - t0) / 1000000)) >>"$scratch/run.ms"
        awk -F': ' '/Maximum resident set size/ {print $2}' "$scratch/time.txt" >>"$scratch/run.kb"
    done
    ms=$(sort -n "$scratch/run.ms" | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')
    kb=$(sort -n "$scratch/run.kb" | tail -1)
    # The statistics print the straight segments and the arcs apart.
    awk -v n="$name" -v ms="$ms" -v kb="$kb" -v code="$code" -v b="$(stat -L -c %s "$scratch/PLAN.DXF")" '
        /Punkte:/ {p = $2} /Linien:/ {l = $2} /gen :/ {a = $3}
        END {printf "| %s | %.1f | %d | %d | %d | %d | %d | %.2fM | %.1f |\n",
                    n, b / 1e6, code, ms, p, l + a, a, (l + a) / ms / 1000, kb / 1024}' "$scratch/out.txt"
done
