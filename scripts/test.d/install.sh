#!/usr/bin/env bash
# Installs the release build into a temporary prefix and checks that both
# programs and both manual pages are there, that the programs run from there,
# and that the manual pages format without warnings (with man, else groff;
# that part is skipped when neither is installed).
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ ! -x build/dxf-tzp ] || [ ! -x build/tzp-svg ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
fi
prefix=$(mktemp -d "${TMPDIR:-/tmp}/dxf-tzp-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install build --prefix "$prefix" >/dev/null

failed=0
fail() { echo "install: $*"; failed=1; }

for f in bin/dxf-tzp bin/tzp-svg; do
    [ -x "$prefix/$f" ] || fail "$f missing or not executable"
done
for f in share/man/man1/dxf-tzp.1 share/man/man1/tzp-svg.1; do
    [ -f "$prefix/$f" ] || fail "$f missing"
done

# The installed programs run: both print their usage without arguments.
if [ "$failed" -eq 0 ]; then
    usage=$("$prefix/bin/dxf-tzp" </dev/null || true)
    [[ "$usage" == *"Aufruf: DXF-TZP"* ]] || fail "installed dxf-tzp does not run"
    usage=$("$prefix/bin/tzp-svg" </dev/null || true)
    [[ "$usage" == *"Aufruf: tzp-svg"* ]] || fail "installed tzp-svg does not run"
fi

# Every message number of the converter is in its manual page.
page="$prefix/share/man/man1/dxf-tzp.1"
if [ -f "$page" ]; then
    for n in 0 1 2 3 4 5 6 7 8 9 10 11 12 13; do
        grep -q "^\.B $n\$" "$page" || fail "dxf-tzp.1 does not document message $n"
    done
fi

formatter=""
if command -v man >/dev/null && man --help 2>&1 | grep -q -- "--warnings"; then
    formatter=man
elif command -v groff >/dev/null; then
    formatter=groff
fi
if [ -z "$formatter" ]; then
    echo "install: formatting the manual pages SKIPPED: neither man nor groff"
else
    for page in "$prefix"/share/man/man1/*.1; do
        if [ "$formatter" = man ]; then
            warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || echo "man failed")
        else
            warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1 || echo "groff failed")
        fi
        [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
    done
fi

[ "$failed" -eq 0 ] || exit 1
echo "install: both programs and both manual pages installed; pages format cleanly ($formatter)"
