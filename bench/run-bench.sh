#!/usr/bin/env bash
# Times the converter against `wc -l` on large generated drawings.
#
#   bench/run-bench.sh [--sizes "5 50 200"] [--runs 5] [--binary PATH] [--dir DIR]
#                      [--no-worst]
#
# Builds a release binary in build-bench/ (unless --binary names one),
# generates the drawings with bench/gen-drawing.py into DIR (default
# ${TMPDIR:-/tmp}/dxf-tzp-bench; kept between runs, regenerated when the
# generator changes), and then, for every drawing, on the same page-cached
# file: `wc -l`, the converter in settings generation (no PLAN.INS) and in
# conversion (with the matching PLAN.INS), each --runs times.  Prints the
# median wall time of each, the ratio converter / wc -l, and the peak RSS
# (largest "Maximum resident set size" of /usr/bin/time -v over the runs) as
# a Markdown table.  Drawings: mixed-<size>-crlf and mixed-<size>-lf for each
# size, and points65000-50-crlf (exactly 65000 distinct points).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

sizes="5 50 200"
runs=5
binary=""
dir="${TMPDIR:-/tmp}/dxf-tzp-bench"
worst=1
while [ $# -gt 0 ]; do
    case "$1" in
        --sizes) sizes="$2"; shift 2 ;;
        --runs) runs="$2"; shift 2 ;;
        --binary) binary="$(realpath "$2")"; shift 2 ;;
        --dir) dir="$2"; shift 2 ;;
        --no-worst) worst=0; shift ;;
        -h|--help) sed -n '2,17p' "$0"; exit 0 ;;
        *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done

if [ ! -x /usr/bin/time ]; then
    echo "/usr/bin/time is missing: apt-get install time" >&2
    exit 1
fi

if [ -z "$binary" ]; then
    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DDXF_TZP_TESTS=OFF >/dev/null
    cmake --build build-bench -j "$(nproc 2>/dev/null || echo 2)" --target dxf-tzp >/dev/null
    binary="$root/build-bench/dxf-tzp"
fi

mkdir -p "$dir/data"
generator="$root/bench/gen-drawing.py"

# gen_file NAME KIND SIZE LINE_ENDS: generates data/NAME.DXF and data/NAME.INS when needed.
gen_file() {
    local name=$1 kind=$2 size=$3 ends=$4
    local dxf="$dir/data/$name.DXF"
    if [ ! -f "$dxf" ] || [ "$generator" -nt "$dxf" ]; then
        echo "generating $name ..." >&2
        python3 "$generator" "$dxf" --kind "$kind" --size-mb "$size" --line-ends "$ends" \
            --ins "$dir/data/$name.INS"
    fi
}

drawings=()
for s in $sizes; do
    for e in crlf lf; do
        gen_file "mixed-$s-$e" mixed "$s" "$e"
        drawings+=("mixed-$s-$e")
    done
done
if [ "$worst" = 1 ]; then
    gen_file points65000-50-crlf points65000 50 crlf
    drawings+=(points65000-50-crlf)
fi

scratch=$(mktemp -d "$dir/run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

now_ns() { date +%s%N; }

# timed LABEL CMD...: runs the command once under /usr/bin/time -v in the
# current folder; appends the wall time (ms) and the peak RSS (KB) to
# $scratch/LABEL.ms and $scratch/LABEL.kb.
timed() {
    local label=$1
    shift
    local t0 t1
    t0=$(now_ns)
    /usr/bin/time -v -o "$scratch/time.txt" "$@" >"$scratch/stdout.txt" 2>&1 </dev/null || true
    t1=$(now_ns)
    echo $(((t1 - t0) / 1000)) | awk '{printf "%.2f\n", $1 / 1000}' >>"$scratch/$label.ms"
    awk -F': ' '/Maximum resident set size/ {print $2}' "$scratch/time.txt" >>"$scratch/$label.kb"
    if grep -q 'Exit status: [1-9]' "$scratch/time.txt"; then
        echo "failed: $* (in $(pwd))" >&2
        cat "$scratch/stdout.txt" >&2
        exit 1
    fi
}

median() { sort -n "$1" | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
peak() { sort -n "$1" | tail -1; }

printf '| drawing | MB | lines | wc -l ms | gen ms | gen/wc | gen RSS MB | conv ms | conv/wc | conv RSS MB | points |\n'
printf '|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n'
for name in "${drawings[@]}"; do
    dxf="$dir/data/$name.DXF"
    rm -f "$scratch"/*.ms "$scratch"/*.kb
    mkdir -p "$scratch/gen" "$scratch/conv"
    ln -sf "$dxf" "$scratch/gen/PLAN.DXF"
    ln -sf "$dxf" "$scratch/conv/PLAN.DXF"
    cp "$dir/data/$name.INS" "$scratch/conv/PLAN.INS"
    cat "$dxf" >/dev/null  # page cache
    lines=$(wc -l <"$dxf")
    mb=$(awk -v b="$(stat -c %s "$dxf")" 'BEGIN {printf "%.1f", b / 1e6}')

    # One untimed run of each first, then the runs interleaved.
    (cd "$scratch/gen" && rm -f PLAN.INS && "$binary" PLAN >/dev/null)
    (cd "$scratch/conv" && "$binary" PLAN >"$scratch/conv.txt")
    if grep -q 'neu bestimmt' "$scratch/conv.txt"; then
        echo "$name: the header extents did not enclose the drawing" >&2
        exit 1
    fi
    points=$(awk '/Punkte:/ {print $2}' "$scratch/conv.txt")
    if [ "${name%%-*}" = points65000 ] && [ "$points" != 65000 ]; then
        echo "$name: $points points, not 65000" >&2
        exit 1
    fi
    for _ in $(seq "$runs"); do
        (cd "$scratch" && timed wc wc -l "$dxf")
        (cd "$scratch/gen" && rm -f PLAN.INS && timed gen "$binary" PLAN)
        (cd "$scratch/conv" && timed conv "$binary" PLAN)
    done
    wc_ms=$(median "$scratch/wc.ms")
    gen_ms=$(median "$scratch/gen.ms")
    conv_ms=$(median "$scratch/conv.ms")
    awk -v n="$name" -v mb="$mb" -v l="$lines" -v w="$wc_ms" -v g="$gen_ms" -v c="$conv_ms" \
        -v gk="$(peak "$scratch/gen.kb")" -v ck="$(peak "$scratch/conv.kb")" -v p="$points" \
        'BEGIN {printf "| %s | %s | %d | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %s |\n",
                n, mb, l, w, g, g / w, gk / 1024, c, c / w, ck / 1024, p}'
done
