#!/usr/bin/env bash
# Keeps the benchmark working without timing anything: builds the
# microbenchmarks (build-bench, -DDXF_TZP_BENCH=ON) and runs each once
# briefly, then generates a small drawing with bench/gen-drawing.py and
# converts it in both modes: the header extents must enclose the drawing
# (one reading), and settings generation must find the layers, line types
# and blocks that the generated settings file names; a long SPLINE of
# bench/gen-long-spline.py converts in one reading, and bench/curve-corpus.py
# counts more records for it with chords alone; bench/curve-cost.py times
# the curves of the fuzz seed against LINE records; bench/run-preview.sh
# draws the corpus drawings, where ../shared/corpus exists.  The microbenchmarks (and
# the chords-only converter) are skipped, with a message, where Google
# Benchmark is missing.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc 2>/dev/null || echo 2)
work=$(mktemp -d "${TMPDIR:-/tmp}/dxf-tzp-bench-smoke-XXXXXX")
trap 'rm -rf "$work"' EXIT

if cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DDXF_TZP_TESTS=OFF -DDXF_TZP_BENCH=ON \
        >"$work/configure.log" 2>&1; then
    cmake --build build-bench -j "$jobs" --target microbench dxf-tzp chords-only >/dev/null
    build-bench/bench/microbench --benchmark_min_time=0.001 >"$work/micro.log" 2>&1 ||
        { cat "$work/micro.log"; exit 1; }
    chords="$PWD/build-bench/bench/chords-only"
else
    echo "bench-smoke: microbenchmarks SKIPPED: no Google Benchmark (Debian: apt-get install libbenchmark-dev)"
    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DDXF_TZP_TESTS=OFF -DDXF_TZP_BENCH=OFF >/dev/null
    cmake --build build-bench -j "$jobs" --target dxf-tzp >/dev/null
fi
binary="$PWD/build-bench/dxf-tzp"

for ends in crlf lf; do
    mkdir -p "$work/$ends/gen" "$work/$ends/conv"
    python3 bench/gen-drawing.py "$work/$ends/conv/PLAN.DXF" --size-mb 0.3 --line-ends "$ends"
    cp "$work/$ends/conv/PLAN.DXF" "$work/$ends/gen/PLAN.DXF"
    (cd "$work/$ends/conv" && "$binary" PLAN >console.txt)
    if grep -q 'neu bestimmt' "$work/$ends/conv/console.txt"; then
        echo "bench-smoke: the generated header extents do not enclose the drawing ($ends)"
        exit 1
    fi
    grep -q 'Punkte: [1-9]' "$work/$ends/conv/console.txt" ||
        { echo "bench-smoke: nothing converted ($ends)"; cat "$work/$ends/conv/console.txt"; exit 1; }
    (cd "$work/$ends/gen" && "$binary" PLAN >/dev/null)
    # Every name of the generated settings file is one the drawing has (cut to 31 characters).
    names() { tr -d '\r' <"$1" | awk '/^[ELB] / {sub(/^[ELB] ([0-9]+ )+/, ""); print substr($0, 1, 31)}' | sort; }
    if ! diff <(names "$work/$ends/conv/PLAN.INS") <(names "$work/$ends/gen/PLAN.INS") >"$work/names.diff"; then
        echo "bench-smoke: settings generation finds other names than the generator wrote ($ends)"
        cat "$work/names.diff"
        exit 1
    fi
done
# A long SPLINE, converted in one reading; with the chords-only converter,
# the corpus table of its records (more records for chords alone).
mkdir -p "$work/spline"
python3 bench/gen-long-spline.py "$work/spline/PLAN.DXF" --points 2000 --spacing 5
(cd "$work/spline" && "$binary" PLAN >console.txt)
if grep -q 'neu bestimmt' "$work/spline/console.txt" || ! grep -q 'Punkte: [1-9]' "$work/spline/console.txt"; then
    echo "bench-smoke: the long spline"; cat "$work/spline/console.txt"; exit 1
fi
if [ -n "${chords:-}" ]; then
    python3 bench/curve-corpus.py "$binary" "$chords" "$work/spline/PLAN.DXF" >"$work/corpus.txt" ||
        { cat "$work/corpus.txt"; exit 1; }
    awk -F'|' '/^\| PLAN/ { if ($5 + 0 < 1 || $6 + 0 <= $5 + 0) bad = 1; found = 1 }
               END { exit !(found && !bad) }' "$work/corpus.txt" ||
        { echo "bench-smoke: curve-corpus.py"; cat "$work/corpus.txt"; exit 1; }
fi
# The time per record of curves against LINE records: the table's rows.
python3 bench/curve-cost.py "$binary" --runs 1 >"$work/cost.txt" ||
    { cat "$work/cost.txt"; exit 1; }
grep -q '^| fuzz seed curves x 2000 | [1-9]' "$work/cost.txt" ||
    { echo "bench-smoke: curve-cost.py"; cat "$work/cost.txt"; exit 1; }
# The preview over the corpus, each form drawn once.
if [ -d ../shared/corpus/real ]; then
    cmake --build build-bench -j "$jobs" --target tzp-svg >/dev/null
    bench/run-preview.sh "$PWD/build-bench/tzp-svg" --runs 1 --top 1 >"$work/preview.txt" ||
        { cat "$work/preview.txt"; exit 1; }
    grep -q '^[0-9]* drawings; the slowest' "$work/preview.txt" ||
        { echo "bench-smoke: run-preview.sh"; cat "$work/preview.txt"; exit 1; }
fi
echo "bench-smoke: ok"
