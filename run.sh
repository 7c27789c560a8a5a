#!/usr/bin/env bash
# Installs what is missing, builds the editor and starts it. Switches pass
# through to the editor, so `./run.sh -es samples/...` runs a batch export.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target lanthorn
# Without switches the editor opens the bundled sample solution.
if [ $# -eq 0 ]; then set -- -ls samples/harbour.lvs; fi
exec ./build/editor/lanthorn "$@"
