#!/usr/bin/env bash
# Links the built files the editor looks for in the folder it runs in into
# the current folder (run.sh runs it in the checkout): the render device
# mounts "editor_data" from the working folder, and the engine opens its
# built-in effects, the terrain builder its own and (with no engine path
# registered) the engine its shader pak there too. Anything of those names
# that is not such a link is left alone. The checkout's .gitignore names
# each of them.
#   scripts/link-build-files.sh <build folder of the editor>
set -euo pipefail
if [[ $# -ne 1 ]]; then
  echo "usage: $0 <the editor's build folder>" >&2
  exit 2
fi
for name in editor_data DefaultEffects.bdae TerrainEffects.bdae Shaders.zip; do
  if [[ -L "$name" || ! -e "$name" ]]; then ln -sfn "$1/$name" "$name"; fi
done
