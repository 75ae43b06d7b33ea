#!/usr/bin/env bash
# Times the converter on a text drawing and on its binary twins, in turn.
#
#   bench/run-binary-bench.sh [--size-mb 50] [--runs 9] [--dir DIR] [--binary PATH]
#
# Generates the mixed drawing of bench/gen-drawing.py (R12, LF) and its binary
# twins with bench/binary-twin.py (ezdxf, for /usr/bin/python3): one-byte
# group codes as R12 writes them, and two-byte codes as the editions from R13
# on write them.  Checks that every form gives the same settings file and TZP
# file, then runs settings generation and conversion of each form --runs
# times, the forms in turn within each run, and prints the median wall time
# of each and its ratio to the text form's.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
size=50 runs=9 dir="${TMPDIR:-/tmp}/dxf-tzp-binary-bench" binary=""
while [ $# -gt 0 ]; do
    case "$1" in
        --size-mb) size="$2"; shift 2 ;;
        --runs) runs="$2"; shift 2 ;;
        --dir) dir="$2"; shift 2 ;;
        --binary) binary=$(realpath "$2"); shift 2 ;;
        -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
        *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done
if [ -z "$binary" ]; then
    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DDXF_TZP_TESTS=OFF >/dev/null
    cmake --build build-bench -j "$(nproc 2>/dev/null || echo 2)" --target dxf-tzp >/dev/null
    binary="$root/build-bench/dxf-tzp"
fi
mkdir -p "$dir"
text="$dir/mixed-$size-lf.DXF"
[ -f "$text" ] || python3 bench/gen-drawing.py "$text" --kind mixed --size-mb "$size" \
    --line-ends lf --ins "$dir/mixed-$size-lf.INS"
[ -f "$dir/narrow-$size.DXF" ] || /usr/bin/python3 bench/binary-twin.py "$text" "$dir/narrow-$size.DXF"
[ -f "$dir/wide-$size.DXF" ] || /usr/bin/python3 bench/binary-twin.py "$text" "$dir/wide-$size.DXF" --wide

forms=(text narrow wide)
declare -A drawing=([text]="$text" [narrow]="$dir/narrow-$size.DXF" [wide]="$dir/wide-$size.DXF")
work=$(mktemp -d "$dir/run.XXXXXX")
trap 'rm -rf "$work"' EXIT
for f in "${forms[@]}"; do
    mkdir -p "$work/gen-$f" "$work/conv-$f"
    ln -s "${drawing[$f]}" "$work/gen-$f/PLAN.DXF"
    ln -s "${drawing[$f]}" "$work/conv-$f/PLAN.DXF"
    cp "$dir/mixed-$size-lf.INS" "$work/conv-$f/PLAN.INS"
    (cd "$work/gen-$f" && "$binary" PLAN >/dev/null && cd "$work/conv-$f" && "$binary" PLAN >/dev/null 2>&1)
    cmp -s "$work/gen-$f/PLAN.INS" "$work/gen-text/PLAN.INS" || { echo "$f: another settings file" >&2; exit 1; }
    cmp -s "$work/conv-$f/PLAN.TZP" "$work/conv-text/PLAN.TZP" || { echo "$f: another TZP file" >&2; exit 1; }
    cat "${drawing[$f]}" >/dev/null
done
timed() {  # LABEL DIR: one run in DIR, its wall seconds appended to LABEL's file
    local t0 t1
    t0=$(date +%s%N)
    (cd "$2" && "$binary" PLAN >/dev/null 2>&1)
    t1=$(date +%s%N)
    awk -v ns=$((t1 - t0)) 'BEGIN {printf "%.4f\n", ns / 1e9}' >>"$work/$1.s"
}
for _ in $(seq "$runs"); do
    for f in "${forms[@]}"; do
        rm -f "$work/gen-$f/PLAN.INS"
        timed "gen-$f" "$work/gen-$f"
        timed "conv-$f" "$work/conv-$f"
    done
done
median() { sort -n "$1" | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
echo "$(date -u '+%Y-%m-%d %H:%M UTC'), load average $(cut -d' ' -f1-3 /proc/loadavg), $runs runs"
echo "| form | MB | gen s | gen / text | conv s | conv / text |"
echo "|---|---:|---:|---:|---:|---:|"
for f in "${forms[@]}"; do
    awk -v f="$f" -v mb="$(stat -L -c %s "${drawing[$f]}")" -v g="$(median "$work/gen-$f.s")" \
        -v c="$(median "$work/conv-$f.s")" -v g0="$(median "$work/gen-text.s")" \
        -v c0="$(median "$work/conv-text.s")" \
        'BEGIN {printf "| %s | %.1f | %.3f | %.2f | %.3f | %.2f |\n", f, mb / 1e6, g, g / g0, c, c / c0}'
done
