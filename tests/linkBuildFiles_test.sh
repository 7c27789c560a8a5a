#!/usr/bin/env bash
# run.sh's links to the built files (scripts/link-build-files.sh), made in a
# folder under git with the checkout's .gitignore: git sees nothing new, a
# second run keeps the links, and a file of the user's of such a name stays.
#   linkBuildFiles_test.sh <link script> <the checkout's .gitignore>
set -euo pipefail
script="$1"
ignore="$2"
command -v git >/dev/null || { echo "git is not installed: nothing to check"; exit 0; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

tree="$work/tree"
mkdir -p "$tree" "$work/build/editor/editor_data"
touch "$work/build/editor/DefaultEffects.bdae" "$work/build/editor/TerrainEffects.bdae" "$work/build/editor/Shaders.zip"
git -C "$tree" init -q
cp "$ignore" "$tree/.gitignore"
git -C "$tree" add .gitignore
git -C "$tree" -c user.name=test -c user.email=test@localhost commit -qm ignore

(cd "$tree" && "$script" "$work/build/editor")
for name in editor_data DefaultEffects.bdae TerrainEffects.bdae Shaders.zip; do
  [[ -L "$tree/$name" && "$(readlink "$tree/$name")" == "$work/build/editor/$name" ]] ||
    fail "$name is not linked to the build's"
done
status="$(git -C "$tree" status --porcelain --untracked-files=all)"
[[ -z "$status" ]] || fail "git sees the links: $status"

(cd "$tree" && "$script" "$work/build/editor")
[[ -L "$tree/Shaders.zip" ]] || fail "a second run lost a link"

rm "$tree/Shaders.zip"
echo "mine" >"$tree/Shaders.zip"
(cd "$tree" && "$script" "$work/build/editor")
[[ ! -L "$tree/Shaders.zip" && "$(cat "$tree/Shaders.zip")" == mine ]] || fail "the user's file was replaced"
echo "passed"
