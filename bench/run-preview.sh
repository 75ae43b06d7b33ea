#!/usr/bin/env bash
# Times tzp-svg on the corpus drawings: each drawing of ../shared/corpus
# (real and extra) is converted with every layer, line type and block
# transferred (the generated settings with every number set to non-zero, the
# rule of the tests' nonZeroSettings), once encoded and once as listing, and
# the picture of each form is drawn `runs` times.
#
#   bench/run-preview.sh [TZP-SVG] [--runs 5] [--top 5] [--width 1200] [--vertices]
#
# Prints a Markdown table of the drawings with the largest encoded files:
# records, the picture's size, the median wall time of tzp-svg for each form
# (process start included), and the peak RSS (/usr/bin/time -v); then the
# slowest drawing of the whole corpus.
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
root=$(pwd)
preview="$root/build-bench/tzp-svg"
converter="$root/build-bench/dxf-tzp"
runs=5 top=5 options=()
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) runs="$2"; shift 2 ;;
        --top) top="$2"; shift 2 ;;
        --width) options+=(--width "$2"); shift 2 ;;
        --vertices) options+=(--vertices); shift ;;
        *) preview=$(realpath "$1"); shift ;;
    esac
done
corpus="$root/../shared/corpus"
if [ ! -d "$corpus/real" ]; then
    echo "run-preview: no corpus at $corpus" >&2
    exit 1
fi
if [ ! -x "$preview" ] || [ ! -x "$converter" ]; then
    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DDXF_TZP_TESTS=OFF >/dev/null
    cmake --build build-bench -j 6 --target dxf-tzp tzp-svg >/dev/null
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/dxf-tzp-preview-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The generated settings with every number non-zero.
transfer_all() {
    python3 - "$1" <<'PY'
import sys
path = sys.argv[1]
rows = open(path, "rb").read().split(b"\r\n")
e = l = b = 0
for i, t in enumerate(rows):
    if t.startswith(b"E ") and len(t) >= 14:
        rows[i] = b"E %03d %03d %03d " % (e % 99 + 1, e % 9 + 1, 7 * e % 99 + 1) + t[14:]; e += 1
    elif t.startswith(b"L ") and len(t) >= 6:
        rows[i] = b"L %03d " % (l % 99 + 1) + t[6:]; l += 1
    elif t.startswith(b"B ") and len(t) >= 6:
        rows[i] = b"B %03d " % (b % 98 + 2) + t[6:]; b += 1
    elif t == b"P 000":
        rows[i] = b"P 005"
open(path, "wb").write(b"\r\n".join(rows))
PY
}

# Median wall time in ms (three decimals) and the peak RSS in KB of `runs` pictures of $1.
measure() {
    local times=() rss=0
    for _ in $(seq "$runs"); do
        local start end kb
        start=$(date +%s%N)
        /usr/bin/time -f %M -o "$work/rss" "$preview" "${options[@]}" "$1" "$work/picture.svg"
        end=$(date +%s%N)
        times+=($(((end - start) / 1000)))
        kb=$(cat "$work/rss")
        [ "$kb" -gt "$rss" ] && rss=$kb
    done
    local median
    median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
    printf '%d.%03d %d\n' $((median / 1000)) $((median % 1000)) "$rss"
}

rows="$work/rows"
: >"$rows"
for dxf in "$corpus"/real/*.dxf "$corpus"/extra/*.dxf; do
    name=$(basename "$dxf" .dxf)
    dir="$work/$name"
    mkdir -p "$dir"
    cp "$dxf" "$dir/D.DXF"
    (cd "$dir" && "$converter" D >/dev/null 2>&1) || continue
    [ -f "$dir/D.INS" ] || continue
    transfer_all "$dir/D.INS"
    (cd "$dir" && "$converter" D -t >/dev/null 2>&1 && mv D.TZP D.LST &&
        "$converter" D >/dev/null 2>&1) || continue
    records=$(($(grep -c '' "$dir/D.LST") - 3))
    read -r encoded rss < <(measure "$dir/D.TZP")
    bytes=$(stat -c %s "$work/picture.svg")
    read -r listed rssListed < <(measure "$dir/D.LST")
    [ "$rssListed" -gt "$rss" ] && rss=$rssListed
    echo "$(stat -c %s "$dir/D.TZP") $name $records $bytes $encoded $listed $rss" >>"$rows"
    rm -rf "$dir"
done

echo "| drawing | records | picture | encoded (ms) | listing (ms) | peak RSS |"
echo "|---|---:|---:|---:|---:|---:|"
sort -rn "$rows" | head -n "$top" | while read -r _ name records bytes encoded listed rss; do
    echo "| $name | $records | $((bytes / 1024)) KB | $encoded | $listed | $((rss / 1024)) MB |"
done
echo
read -r _ slowest _ _ enc lst _ < <(sort -k5,5 -rn "$rows" | head -1)
echo "$(wc -l <"$rows") drawings; the slowest, $slowest: $enc ms encoded, $lst ms listing"
