#!/usr/bin/env bash
# Installs what is missing, builds the editor and starts it. Switches pass
# through to the editor, so `./run.sh -es samples/...` runs a batch export.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target lanthorn
# A fresh machine has no registry file yet: record the engine's path (the
# engine built from this tree, whose "media" folder holds its shaders) so the
# editor finds it. An existing file is left alone, except the record an
# earlier version of this script wrote: it named the engine's sources, which
# hold no built shaders.
config_home="${XDG_CONFIG_HOME:-$HOME/.config}"
[[ "$config_home" == /* ]] || config_home="$HOME/.config"
registry="$config_home/hollenby/registry.xml"
xml_escape() { local s="${1//&/&amp;}"; s="${s//\"/&quot;}"; printf '%s' "${s//</&lt;}"; }
engine="$(xml_escape "$(pwd)/build/orvane")"
record() {
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<registry>\n\t<key name="Software">\n\t\t<key name="Hollenby">\n\t\t\t<key name="Lanthorn">\n\t\t\t\t<value name="Path" data="%s" />\n\t\t\t</key>\n\t\t</key>\n\t</key>\n</registry>\n' "$1"
}
if [[ ! -e "$registry" ]] || [[ "$(cat "$registry")" == "$(record "$(xml_escape "$(pwd)/orvane")")" ]]; then
  mkdir -p "$(dirname "$registry")"
  record "$engine" > "$registry.tmp"
  mv -f "$registry.tmp" "$registry"
fi

# The render device mounts "editor_data" from the working folder, and the
# engine opens its built-in effects (and, with no engine path registered, its
# shader pak) there too: link the built ones into this folder, where the
# editor runs so that relative paths given as switches keep their meaning.
# Anything of those names that is not such a link is left alone.
for name in editor_data DefaultEffects.bdae Shaders.zip; do
  if [[ -L "$name" || ! -e "$name" ]]; then ln -sfn "build/editor/$name" "$name"; fi
done

# Without switches the editor opens the bundled sample solution.
if [ $# -eq 0 ]; then set -- -ls samples/harbour.lvs; fi
exec ./build/editor/lanthorn "$@"
