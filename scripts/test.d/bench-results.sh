#!/usr/bin/env bash
# Keeps the results of the converter on a large drawing fixed while its speed
# work goes on: generates the 5 MB drawing of the benchmark (seed 5, CR LF and
# LF), runs settings generation, conversion and the listing on it with the
# release build, and compares every file and console output with the
# checksums recorded below.  They were recorded with the converter before its
# speed work and must not change with it; only the two TZP files were
# recorded again when a name of the drawing came to find the record of
# exactly its name first (the settings file puts WANDFLIESE before WAND, so
# the entities on WAND take WAND's numbers now).  A drawing that itself comes
# out other than recorded (another Python's random numbers) is reported and
# skipped.
set -euo pipefail
cd "$(dirname "$0")/../.."
binary="$PWD/build/dxf-tzp"
work=$(mktemp -d "${TMPDIR:-/tmp}/dxf-tzp-bench-results-XXXXXX")
trap 'rm -rf "$work"' EXIT

declare -A drawing=(
    [crlf]=57612f2f4eb19388d2f008649912f50d3f769f45c66e09b15b10e29d70c992eb
    [lf]=84df8604052aa18e8bb0aee509f68f67b259ea1c86d44501d8880f5c16299d06
)
# The same for both line ends: the two drawings hold the same entities.
declare -A expected=(
    [gen/PLAN.INS]=8178fbd3facb04d70ca1c7a64776f4c45e75a8594e61913768c069507db1dcb6
    [gen/console.txt]=39d608079426502d2ac9c97cfb6b4cb815f6bd559aab732dabd7160add45fad6
    [conv/PLAN.TZP]=d7d2c2ca9b0e09930a749d62b574e04eed6f03bcb92c09933da18e4f8448a848
    [conv/console.txt]=27782f652313ed83606e2e44aad60a7225af35d2e63bc64d31e7236fb7305052
    [text/PLAN.TZP]=a034ca07bc19740c6bfae5a8dfc0dfc2b769d0487462a4248cc77b0da9e068bd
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
