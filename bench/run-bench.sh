#!/usr/bin/env bash
# Times the converter against `wc -l` on large generated drawings.
#
#   bench/run-bench.sh [--sizes "5 50 200"] [--runs 5] [--dir DIR] [--no-worst]
#                      [--binary [LABEL=]PATH]...
#
# Builds a release binary in build-bench/ (unless --binary names one or more;
# several are timed in turn within each run, so that they meet the same
# machine), generates the drawings with bench/gen-drawing.py into DIR
# (default ${TMPDIR:-/tmp}/dxf-tzp-bench; kept between runs, regenerated when
# the generator changes), and then, for every drawing, on the same
# page-cached file: `wc -l`, the converter in settings generation (no
# PLAN.INS) and in conversion (with the matching PLAN.INS), each --runs
# times.  Prints, as a Markdown table, the median wall time of each, the
# ratio converter / wc -l, and the peak RSS (the largest "Maximum resident
# set size" of /usr/bin/time -v over the runs).  Drawings: mixed-<size>-crlf
# and mixed-<size>-lf for each size, and points65000-50-crlf (exactly 65000
# distinct points, the point table full).  Every conversion is checked: one
# reading of the drawing (no "Zeichnungsgrenzen neu bestimmt"), and all
# binaries write the same TZP file.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

sizes="5 50 200"
runs=5
dir="${TMPDIR:-/tmp}/dxf-tzp-bench"
worst=1
labels=()
binaries=()
while [ $# -gt 0 ]; do
    case "$1" in
        --sizes) sizes="$2"; shift 2 ;;
        --runs) runs="$2"; shift 2 ;;
        --dir) dir="$2"; shift 2 ;;
        --no-worst) worst=0; shift ;;
        --binary)
            case "$2" in
                *=*) labels+=("${2%%=*}"); binaries+=("$(realpath "${2#*=}")") ;;
                *) labels+=("$(basename "$2")"); binaries+=("$(realpath "$2")") ;;
            esac
            shift 2 ;;
        -h|--help) sed -n '2,21p' "$0"; exit 0 ;;
        *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done

if [ ! -x /usr/bin/time ]; then
    echo "/usr/bin/time is missing (Debian package time)" >&2
    exit 1
fi

if [ ${#binaries[@]} -eq 0 ]; then
    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DDXF_TZP_TESTS=OFF >/dev/null
    cmake --build build-bench -j "$(nproc 2>/dev/null || echo 2)" --target dxf-tzp >/dev/null
    labels=(dxf-tzp)
    binaries=("$root/build-bench/dxf-tzp")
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

# timed LABEL CMD...: runs the command once under /usr/bin/time -v in the
# current folder; appends the wall time (ms) and the peak RSS (KB) to
# $scratch/LABEL.ms and $scratch/LABEL.kb.
timed() {
    local label=$1
    shift
    local t0 t1
    t0=$(date +%s%N)
    /usr/bin/time -v -o "$scratch/time.txt" "$@" >"$scratch/stdout.txt" 2>&1 </dev/null || true
    t1=$(date +%s%N)
    awk -v ns=$((t1 - t0)) 'BEGIN {printf "%.2f\n", ns / 1e6}' >>"$scratch/$label.ms"
    awk -F': ' '/Maximum resident set size/ {print $2}' "$scratch/time.txt" >>"$scratch/$label.kb"
    if ! grep -q 'Exit status: 0' "$scratch/time.txt"; then
        echo "failed: $* (in $(pwd))" >&2
        cat "$scratch/stdout.txt" >&2
        exit 1
    fi
}

median() { sort -n "$1" | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
peak() { sort -n "$1" | tail -1; }

echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) CPUs, load average $(cut -d' ' -f1-3 /proc/loadavg), $runs runs"
echo
printf '| drawing | MB | lines | binary | wc -l ms | gen ms | gen/wc | gen RSS MB | conv ms | conv/wc | conv RSS MB | points |\n'
printf '|---|---:|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|\n'
for name in "${drawings[@]}"; do
    dxf="$dir/data/$name.DXF"
    rm -f "$scratch"/*.ms "$scratch"/*.kb
    for b in "${!binaries[@]}"; do
        mkdir -p "$scratch/gen$b" "$scratch/conv$b"
        ln -sf "$dxf" "$scratch/gen$b/PLAN.DXF"
        ln -sf "$dxf" "$scratch/conv$b/PLAN.DXF"
        cp "$dir/data/$name.INS" "$scratch/conv$b/PLAN.INS"
    done
    cat "$dxf" >/dev/null  # into the page cache
    lines=$(wc -l <"$dxf")
    mb=$(awk -v b="$(stat -c %s "$dxf")" 'BEGIN {printf "%.1f", b / 1e6}')

    # One untimed run of each binary first, with the checks.
    points=()
    for b in "${!binaries[@]}"; do
        (cd "$scratch/gen$b" && rm -f PLAN.INS && "${binaries[$b]}" PLAN >/dev/null)
        # The report of what was not transferred (standard error) is no part of the table.
        (cd "$scratch/conv$b" && "${binaries[$b]}" PLAN >"$scratch/conv.txt" 2>/dev/null)
        if grep -q 'neu bestimmt' "$scratch/conv.txt"; then
            echo "$name: the header extents did not enclose the drawing" >&2
            exit 1
        fi
        points+=("$(awk '/Punkte:/ {print $2}' "$scratch/conv.txt")")
        if [ "${name%%-*}" = points65000 ] && [ "${points[$b]}" != 65000 ]; then
            echo "$name: ${points[$b]} points, not 65000" >&2
            exit 1
        fi
        if ! cmp -s "$scratch/conv$b/PLAN.TZP" "$scratch/conv0/PLAN.TZP"; then
            echo "$name: ${labels[$b]} writes another TZP file than ${labels[0]}" >&2
            exit 1
        fi
    done
    for _ in $(seq "$runs"); do
        (cd "$scratch" && timed wc wc -l "$dxf")
        for b in "${!binaries[@]}"; do
            (cd "$scratch/gen$b" && rm -f PLAN.INS && timed "gen$b" "${binaries[$b]}" PLAN)
            (cd "$scratch/conv$b" && timed "conv$b" "${binaries[$b]}" PLAN)
        done
    done
    wc_ms=$(median "$scratch/wc.ms")
    for b in "${!binaries[@]}"; do
        awk -v n="$name" -v mb="$mb" -v l="$lines" -v bin="${labels[$b]}" -v w="$wc_ms" \
            -v g="$(median "$scratch/gen$b.ms")" -v c="$(median "$scratch/conv$b.ms")" \
            -v gk="$(peak "$scratch/gen$b.kb")" -v ck="$(peak "$scratch/conv$b.kb")" -v p="${points[$b]}" \
            'BEGIN {printf "| %s | %s | %d | %s | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %s |\n",
                    n, mb, l, bin, w, g, g / w, gk / 1024, c, c / w, ck / 1024, p}'
    done
done
