#!/usr/bin/env bash
# Twins of drawings in the text and the binary form give the same bytes in
# every mode (tests/dxf/binary-twins.py check), with the release and the
# sanitizer build: the twins kept in tests/dxf/twins always, and where ezdxf
# is at hand (Debian: python3-ezdxf) also twins written at test time of every
# drawing of the shared corpus that ezdxf loads, and the corpus's binary
# drawings written tag for tag in the text form.
set -euo pipefail
cd "$(dirname "$0")/../.."
script=tests/dxf/binary-twins.py
binaries=(build/dxf-tzp)
[ -x build-sanitize/dxf-tzp ] && binaries+=(build-sanitize/dxf-tzp)
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:exitcode=99
export UBSAN_OPTIONS=halt_on_error=1:exitcode=99:print_stacktrace=1

dirs=(tests/dxf/twins)
work=$(mktemp -d "${TMPDIR:-/tmp}/dxf-tzp-binary-twins-XXXXXX")
trap 'rm -rf "$work"' EXIT
if ! /usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1; then
    echo "binary-twins: the corpus twins SKIPPED: no ezdxf (Debian: apt-get install python3-ezdxf)"
elif [ ! -d ../shared/corpus/real ]; then
    echo "binary-twins: the corpus twins SKIPPED: no corpus folder ../shared/corpus/real"
else
    extra=()
    [ -d ../shared/corpus/extra ] && extra=(--binaries ../shared/corpus/extra)
    /usr/bin/python3 "$script" write "$work" --corpus ../shared/corpus/real "${extra[@]}" 2>/dev/null |
        grep -v '^recovered' || true
    dirs+=("$work")
fi
for binary in "${binaries[@]}"; do
    echo "binary-twins: $binary"
    /usr/bin/python3 "$script" check "$binary" "${dirs[@]}"
done
