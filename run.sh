#!/usr/bin/env bash
# Installs what is missing, builds the editor and starts it. Switches pass
# through to the editor, so `./run.sh -es samples/...` runs a batch export.
# The editor works on a copy of the sample in the user's data folder (see
# below), so the tree stays as it was checked out.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
source scripts/choose-compiler.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target lanthorn
# A fresh machine has no registry file yet: record the engine's path (the
# engine built from this tree, whose "media" folder holds its shaders) so the
# editor finds it. An existing file is left alone, except two records that
# name a folder without built shaders: the engine's sources, as an earlier
# version of this script wrote, and the build's editor folder, which earlier
# test runs wrote into the user's registry.
config_home="${XDG_CONFIG_HOME:-$HOME/.config}"
[[ "$config_home" == /* ]] || config_home="$HOME/.config"
registry="$config_home/hollenby/registry.xml"
xml_escape() { local s="${1//&/&amp;}"; s="${s//\"/&quot;}"; printf '%s' "${s//</&lt;}"; }
engine="$(xml_escape "$(pwd)/build/orvane")"
record() {
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<registry>\n\t<key name="Software">\n\t\t<key name="Hollenby">\n\t\t\t<key name="Lanthorn">\n\t\t\t\t<value name="Path" data="%s" />\n\t\t\t</key>\n\t\t</key>\n\t</key>\n</registry>\n' "$1"
}
stale() { [[ "$(cat "$registry")" == "$(record "$(xml_escape "$(pwd)/$1")")" ]]; }
if [[ ! -e "$registry" ]] || stale orvane || stale build/editor/engine; then
  mkdir -p "$(dirname "$registry")"
  record "$engine" > "$registry.tmp"
  mv -f "$registry.tmp" "$registry"
fi

# The built files the editor looks for in its working folder, linked into
# this folder, where the editor runs so that relative paths given as
# switches keep their meaning.
./scripts/link-build-files.sh build/editor

# The editor writes beside a solution and its levels (autosave copies, the
# users' folders, temporary levels, exports): it runs on the user's own copy
# of the sample, "lanthorn/samples" in the XDG data folder, made when missing
# and kept in step with this tree without overwriting the user's changes
# (scripts/copy-sample.sh). A file named inside the tree's sample ("-l
# samples/levels/harbour_day.lv") is the same file of the copy.
data_home="${XDG_DATA_HOME:-$HOME/.local/share}"
[[ "$data_home" == /* ]] || data_home="$HOME/.local/share"
sample_copy="$data_home/lanthorn/samples"
./scripts/copy-sample.sh samples "$sample_copy"
tree_sample="$(pwd)/samples"
args=()
for arg in "$@"; do
  if [[ "$arg" != -* ]]; then
    path="$(realpath -m -- "$arg")"
    if [[ "$path" == "$tree_sample" || "$path" == "$tree_sample"/* ]]; then
      arg="$sample_copy${path#"$tree_sample"}"
    fi
  fi
  args+=("$arg")
done

# Without switches the editor opens the sample solution.
if [ ${#args[@]} -eq 0 ]; then args=(-ls "$sample_copy/harbour.lvs"); fi
exec ./build/editor/lanthorn "${args[@]}"
