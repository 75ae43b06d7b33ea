#!/usr/bin/env bash
# Times the conversion of one long SPLINE: bench/gen-long-spline.py drawings
# of 10000 and 100000 control points, at two spacings of the control points
# along the curve (few and many vertices).  The reading alone is timed on the
# same drawing with the SPLINE's keyword renamed (an entity the converter
# does not know), so that the difference is the curve's own work.
#
#   bench/run-long-spline.sh [BINARY] [--runs 5] [--fit | --control]
#
# Prints a Markdown table: control points, spacing, vertices and records
# written, median wall time of the conversion, of the reading alone, the
# difference per control point, and the peak RSS (/usr/bin/time -v).
# With --fit: splines of 1 and 4 million fit points instead (spacing 0.5),
# whose points go to a scratch file as they are read; with --control: of 1
# and 4 million control points (spacing 0.5), whose control points and knots
# go to scratch files as they are read.
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
root=$(pwd)
binary="$root/build-bench/dxf-tzp"
runs=5
fit=0
control=0
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) runs="$2"; shift 2 ;;
        --fit) fit=1; shift ;;
        --control) control=1; shift ;;
        *) binary=$(realpath "$1"); shift ;;
    esac
done
if [ ! -x "$binary" ]; then
    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DDXF_TZP_TESTS=OFF >/dev/null
    cmake --build build-bench -j 6 --target dxf-tzp >/dev/null
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/dxf-tzp-spline-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# Median wall time in µs and the largest peak RSS in KB of `runs` conversions of PLAN.
measure() {
    local times=() rss=0
    for _ in $(seq "$runs"); do
        local start end kb
        start=$(date +%s%N)
        "$binary" PLAN >/dev/null 2>&1
        end=$(date +%s%N)
        times+=("$(( (end - start) / 1000 ))")
        /usr/bin/time -f "%M" -o t.txt "$binary" PLAN >/dev/null 2>&1
        kb=$(cat t.txt)
        [ "$kb" -gt "$rss" ] && rss=$kb
    done
    local median
    median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
    echo "$median $rss"
}

if [ "$fit" = 1 ] || [ "$control" = 1 ]; then
    kind=$([ "$fit" = 1 ] && echo "fit" || echo "control")
    echo "| $kind points | points | records | conversion ms | peak RSS MB |"
    echo "|---:|---:|---:|---:|---:|"
    for n in 1000000 4000000; do
        python3 "$root/bench/gen-long-spline.py" PLAN.DXF --points "$n" \
            $([ "$fit" = 1 ] && echo --fit) --ins PLAN.INS
        stats=$("$binary" PLAN | tr -d '\r')
        points=$(echo "$stats" | sed -n 's/.*Punkte: *//p')
        lines=$(echo "$stats" | sed -n 's/.*Linien: *//p')
        arcs=$(echo "$stats" | sed -n 's/.*gen : *//p')
        read -r conv rss < <(measure)
        awk -v n="$n" -v p="$points" -v r="$((lines + 2 * arcs))" -v c="$conv" -v m="$rss" \
            'BEGIN { printf "| %d | %d | %d | %.1f | %.1f |\n", n, p, r, c / 1000, m / 1024 }'
    done
    exit 0
fi
echo "| control points | spacing | points | records | conversion ms | reading alone ms | per control point µs | peak RSS MB |"
echo "|---:|---:|---:|---:|---:|---:|---:|---:|"
for spacing in 0.5 20; do
    for n in 10000 100000; do
        python3 "$root/bench/gen-long-spline.py" PLAN.DXF --points "$n" --spacing "$spacing" --ins PLAN.INS
        stats=$("$binary" PLAN | tr -d '\r')
        points=$(echo "$stats" | sed -n 's/.*Punkte: *//p')
        lines=$(echo "$stats" | sed -n 's/.*Linien: *//p')
        arcs=$(echo "$stats" | sed -n 's/.*gen : *//p')
        read -r conv rss < <(measure)
        sed -i 's/^SPLINE\r$/SPLINX\r/' PLAN.DXF
        read -r alone _ < <(measure)
        awk -v n="$n" -v s="$spacing" -v p="$points" -v r="$((lines + 2 * arcs))" -v c="$conv" -v a="$alone" -v m="$rss" \
            'BEGIN { printf "| %d | %s | %d | %d | %.1f | %.1f | %.2f | %.1f |\n", n, s, p, r, c / 1000, a / 1000, (c - a) / n, m / 1024 }'
    done
done
