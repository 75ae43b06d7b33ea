#!/usr/bin/env bash
# Builds the fuzz targets (clang++ with libFuzzer, in build-fuzz) and runs
# each of them for a short, bounded time from the seed corpus, all four side
# by side, so that they keep building and keep running clean.  Skipped, with
# a message, on a machine without clang++ or without libFuzzer.
#   FUZZ_SMOKE_SECONDS  seconds per target (default 20)
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${FUZZ_SMOKE_SECONDS:-20}
jobs=$(nproc 2>/dev/null || echo 2)

work=$(mktemp -d "${TMPDIR:-/tmp}/dxf-tzp-fuzz-smoke-XXXXXX")
trap 'rm -rf "$work"' EXIT

if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz-smoke: SKIPPED: clang++ not found (Debian: apt-get install clang libclang-rt-14-dev)"
    exit 0
fi
cat > "$work/probe.cpp" <<'CPP'
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }
CPP
if ! clang++ -fsanitize=fuzzer,address,undefined "$work/probe.cpp" -o "$work/probe" \
        >"$work/probe.log" 2>&1; then
    echo "fuzz-smoke: SKIPPED: clang++ cannot link with libFuzzer (Debian: apt-get install libclang-rt-14-dev)"
    sed 's/^/  /' "$work/probe.log" | head -5
    exit 0
fi

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DDXF_TZP_FUZZ=ON -DDXF_TZP_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_conversion fuzz_generation fuzz_settings \
      fuzz_preview >/dev/null

artifacts="$PWD/build-fuzz/smoke-artifacts"
mkdir -p "$artifacts"
declare -A seeds=([conversion]=dxf [generation]=dxf [settings]=ins [preview]=tzp)
declare -A dicts=([conversion]=dxf [generation]=dxf [settings]=dxf [preview]=tzp)
pids=()
for target in conversion generation settings preview; do
    mkdir -p "$work/$target"
    build-fuzz/fuzz/fuzz_$target "$work/$target" "fuzz/seeds/${seeds[$target]}" \
        -dict="fuzz/${dicts[$target]}.dict" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
        >"$work/$target.log" 2>&1 &
    pids+=("$!")
done
failed=0
i=0
for target in conversion generation settings preview; do
    if wait "${pids[$i]}"; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log")
        speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/$target.log")
        echo "fuzz-smoke: fuzz_$target: ${runs:-?} runs in ${seconds}s (${speed:-?}/s), clean"
    else
        echo "fuzz-smoke: fuzz_$target FAILED; the input is kept in $artifacts"
        grep -v -e '^#' -e '^\s*NEW_FUNC' "$work/$target.log" | tail -40
        failed=1
    fi
    i=$((i + 1))
done
exit "$failed"
