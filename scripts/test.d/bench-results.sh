#!/usr/bin/env bash
# Keeps the results of the converter on a large drawing fixed while its speed
# work goes on: generates the 5 MB drawing of the benchmark (seed 5, CR LF and
# LF), runs settings generation, conversion and the listing on it with the
# release build, and compares every file and console output with the
# checksums recorded below.  They were recorded with the converter before its
# speed work and must not change with it; they were recorded again when a
# name of the drawing came to find the record of exactly its name first (the
# settings file puts WANDFLIESE before WAND, so the entities on WAND take
# WAND's numbers now), and when the drawing changed to keep its arcs within
# its header's extents (with the converter of that day, whose results on the
# earlier drawing were those recorded).  A drawing that itself comes out
# other than recorded (another Python's random numbers) is reported and
# skipped.
set -euo pipefail
cd "$(dirname "$0")/../.."
binary="$PWD/build/dxf-tzp"
work=$(mktemp -d "${TMPDIR:-/tmp}/dxf-tzp-bench-results-XXXXXX")
trap 'rm -rf "$work"' EXIT

declare -A drawing=(
    [crlf]=e54184e82bc8ae3552dd1031c5a39febd1ee4eb01cce93408b4078cc81203290
    [lf]=5d4ae401eda32dcf5c83a472e773589ab371cae501e4b6f8d0a6abe2e6a8e55c
)
# The same for both line ends: the two drawings hold the same entities.
declare -A expected=(
    [gen/PLAN.INS]=8178fbd3facb04d70ca1c7a64776f4c45e75a8594e61913768c069507db1dcb6
    [gen/console.txt]=39d608079426502d2ac9c97cfb6b4cb815f6bd559aab732dabd7160add45fad6
    [conv/PLAN.TZP]=285e67788165e6471a4ad6bc7d999e3a2894b7aa653306175e6a16e41a7d36ae
    [conv/console.txt]=68fa8d6c40533687d3420f83fc725af8b3bb653a9a24d44fe625ae55d51e6592
    [text/PLAN.TZP]=6eeb1ccbf472981cdb9df9befddbf9a7cc9ef7f2c165da526bc40f0e80f148aa
    [text/console.txt]=c7f78fa012a8e509af1d07366a9aa89530ded49ab223d92c2ae3ac5711785a5e
)

sum() { sha256sum "$1" | cut -d' ' -f1; }

failed=0
for ends in crlf lf; do
    dir="$work/$ends"
    mkdir -p "$dir/gen" "$dir/conv" "$dir/text"
    python3 bench/gen-drawing.py "$dir/conv/PLAN.DXF" --size-mb 5 --line-ends "$ends" --seed 5
    if [ "$(sum "$dir/conv/PLAN.DXF")" != "${drawing[$ends]}" ]; then
        echo "bench-results: SKIPPED ($ends): this Python generates another drawing than the recorded one"
        continue
    fi
    cp "$dir/conv/PLAN.DXF" "$dir/gen/"
    cp "$dir/conv/PLAN.DXF" "$dir/conv/PLAN.INS" "$dir/text/"
    (cd "$dir/gen" && "$binary" PLAN >console.txt)
    (cd "$dir/conv" && "$binary" PLAN >console.txt)
    (cd "$dir/text" && "$binary" PLAN -t >console.txt)
    for file in "${!expected[@]}"; do
        if [ "$(sum "$dir/$file")" != "${expected[$file]}" ]; then
            echo "bench-results: $ends: $file differs from the recorded result"
            failed=1
        fi
    done
done
[ "$failed" = 0 ] && echo "bench-results: ok"
exit "$failed"
