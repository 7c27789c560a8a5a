#!/usr/bin/env bash
# Installs what is missing, builds the editor and starts it. Switches pass
# through to the editor, so `./run.sh -es samples/...` runs a batch export.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target lanthorn
# A fresh machine has no registry file yet: record the engine's path (the
# engine in this tree) so the editor finds it. An existing file is left alone.
config_home="${XDG_CONFIG_HOME:-$HOME/.config}"
[[ "$config_home" == /* ]] || config_home="$HOME/.config"
registry="$config_home/hollenby/registry.xml"
if [[ ! -e "$registry" ]]; then
  mkdir -p "$(dirname "$registry")"
  engine="$(pwd)/orvane"
  engine="${engine//&/&amp;}"; engine="${engine//\"/&quot;}"; engine="${engine//</&lt;}"
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<registry>\n\t<key name="Software">\n\t\t<key name="Hollenby">\n\t\t\t<key name="Lanthorn">\n\t\t\t\t<value name="Path" data="%s" />\n\t\t\t</key>\n\t\t</key>\n\t</key>\n</registry>\n' "$engine" > "$registry.tmp"
  mv -n "$registry.tmp" "$registry"
  rm -f "$registry.tmp"
fi

# Without switches the editor opens the bundled sample solution.
if [ $# -eq 0 ]; then set -- -ls samples/harbour.lvs; fi
exec ./build/editor/lanthorn "$@"
