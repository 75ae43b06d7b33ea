#!/usr/bin/env bash
# Runs the sanitizer build (build-sanitize/dxf-tzp) over every drawing of the
# shared corpus of real drawings (../shared/corpus/real), in both modes:
# settings generation, then conversion, encoded and as text listing, with the
# generated settings file in which every number is made non-zero, so that
# every layer, line type, block and POINT entity is transferred.  Every run
# must end with an exit code from 0 to 13 (a finished run or one of the
# program's messages, such as 10 for a file that is no drawing) and print
# nothing on standard error (no sanitizer report) but the report of what a
# conversion did not take over.  Skipped, with a message, where the corpus
# is missing.
set -euo pipefail
cd "$(dirname "$0")/../.."
corpus=../shared/corpus/real
if [ ! -d "$corpus" ]; then
    echo "corpus-sanitize: SKIPPED: no corpus folder $corpus"
    exit 0
fi
if [ ! -x build-sanitize/dxf-tzp ]; then
    cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DDXF_TZP_SANITIZE=ON >/dev/null
    cmake --build build-sanitize -j "$(nproc 2>/dev/null || echo 2)" --target dxf-tzp >/dev/null
fi
binary="$PWD/build-sanitize/dxf-tzp"
corpus=$(cd "$corpus" && pwd)

# A report makes the exit code 99, outside 0..13; stderr is checked as well.
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:exitcode=99
export UBSAN_OPTIONS=halt_on_error=1:exitcode=99:print_stacktrace=1

work=$(mktemp -d "${TMPDIR:-/tmp}/dxf-tzp-corpus-sanitize-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Every number of the settings file made non-zero: E records get levels, line
# types and colours cycling through 1..99, L and B records 1, the P record 5.
make_nonzero() {
    python3 - "$1" <<'PY'
import re, sys
path = sys.argv[1]
out = []
layer = 0
for line in open(path, "rb").read().splitlines(keepends=True):
    if re.match(rb"E\s", line):
        n = layer % 99 + 1
        layer += 1
        line = re.sub(rb"^E\s+\d+\s+\d+\s+\d+", b"E %03d %03d %03d" % (n, (layer * 7) % 99 + 1, (layer * 13) % 99 + 1), line)
    elif re.match(rb"[LB]\s", line):
        line = re.sub(rb"^([LB])\s+\d+", rb"\1 001", line)
    elif re.match(rb"P\s", line):
        line = re.sub(rb"^P\s+\d+", b"P 005", line)
    out.append(line)
open(path, "wb").write(b"".join(out))
PY
}

# Whether a file is empty or the report of what was not transferred: its
# heading, then lines indented by two blanks (names never hold a line end).
only_loss_report() {
    awk 'NR == 1 && $0 != "Nicht \303\274bertragen:" { bad = 1 }
         NR > 1 && substr($0, 1, 2) != "  " { bad = 1 }
         END { exit bad }' "$1"
}

failures=0
runs=0
# Runs the binary in $dir; false (with a report) when the run is not clean.
run_clean() {
    local what=$1
    shift
    local rc=0
    (cd "$dir" && "$binary" PLAN "$@" </dev/null >stdout 2>stderr) || rc=$?
    runs=$((runs + 1))
    if [ "$rc" -gt 13 ] || ! only_loss_report "$dir/stderr"; then
        echo "corpus-sanitize: FAILED: $name ($what): exit code $rc"
        head -30 "$dir/stderr" | sed 's/^/  /'
        failures=$((failures + 1))
        return 1
    fi
}

shopt -s nullglob nocaseglob
drawings=("$corpus"/*.dxf)
for drawing in "${drawings[@]}"; do
    name=$(basename "$drawing")
    dir="$work/$name"
    mkdir -p "$dir"
    cp "$drawing" "$dir/PLAN.DXF"
    run_clean "settings generation" || continue
    [ -f "$dir/PLAN.INS" ] || continue  # ended with a message: nothing to convert with
    make_nonzero "$dir/PLAN.INS"
    run_clean "conversion" || continue
    run_clean "text listing" -t || continue
    rm -rf "$dir"
done
if [ "$failures" -gt 0 ]; then
    echo "corpus-sanitize: $failures of $runs runs FAILED (folders kept under $work)"
    trap - EXIT
    exit 1
fi
echo "corpus-sanitize: ${#drawings[@]} drawings, $runs runs, clean"
