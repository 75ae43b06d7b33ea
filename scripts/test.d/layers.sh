#!/usr/bin/env bash
# The layers of src/ and the direction of their includes: a file may include
# headers of its own folder and of the folders below it in this order, never
# of a folder above it.  Prints each include that points upwards and fails.
set -euo pipefail
cd "$(dirname "$0")/../.."
python3 - <<'PY'
import re, sys
from pathlib import Path

# Lowest first.  tzp depends on nothing of the converter; app sees every layer.
layers = ["tzp", "base", "io", "dxf", "settings", "model", "geometry", "sections", "output", "app"]
rank = {name: i for i, name in enumerate(layers)}
include = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/[^"]+"', re.M)
bad = []
folders = sorted(p.name for p in Path("src").iterdir() if p.is_dir())
unknown = [f for f in folders if f not in rank]
for path in sorted(Path("src").rglob("*")):
    if path.suffix not in (".h", ".cpp"):
        continue
    own = path.parts[1]
    for target in include.findall(path.read_text(encoding="utf-8", errors="replace")):
        if target in rank and own in rank and rank[target] > rank[own]:
            bad.append(f"{path} includes {target}/, a layer above {own}/")
for line in bad:
    print("layers:", line)
if unknown:
    print("layers: folders without a place in the order:", ", ".join(unknown))
if bad or unknown:
    sys.exit(1)
print(f"layers: {len(folders)} folders, every include points downwards")
PY
