#!/usr/bin/env bash
# tests/leftovers.sh on a home and a checkout of its own: a run that leaves
# nothing passes, a file left in the home, in the checkout (ignored or not)
# or a changed tracked file fails with its path, and what the build writes
# (a build folder, ccache's folder) is no leftover.
set -euo pipefail
script="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

export HOME="$work/home"
unset CCACHE_DIR
mkdir -p "$HOME/.cache/ccache" "$HOME/.config"
checkout="$work/checkout"
mkdir -p "$checkout/src"
git -C "$checkout" init -q
printf '/build*/\n/log.txt\n' >"$checkout/.gitignore"
echo "one" >"$checkout/src/a.txt"
git -C "$checkout" add -A
git -C "$checkout" -c user.name=t -c user.email=t@t commit -qm start
state="$work/state"

# Each case changes something after the record; `expect` is the path the
# comparison must name, empty when it must pass.
check() {
  local name=$1 expect=$2 change=$3
  "$script" record "$state" "$checkout"
  eval "$change"
  local out status=0
  out=$("$script" compare "$state" "$checkout" 2>&1) || status=$?
  if [[ -z $expect ]]; then
    ((status == 0)) || fail "$name: the comparison failed: $out"
  else
    ((status == 1)) || fail "$name: the comparison passed (status $status)"
    [[ $out == *"$expect"* ]] || fail "$name: '$expect' is not named in: $out"
  fi
}

check "nothing new" "" ":"
check "a file in the home" "home: $HOME/.cache/mesa_shader_cache/index" \
  "mkdir -p '$HOME/.cache/mesa_shader_cache' && touch '$HOME/.cache/mesa_shader_cache/index'"
check "an ignored file in the checkout" "checkout: !! log.txt" "touch '$checkout/log.txt'"
check "an untracked file deep in a new folder" "checkout: ?? src/new/deep/config.xml" \
  "mkdir -p '$checkout/src/new/deep' && touch '$checkout/src/new/deep/config.xml'"
check "a changed tracked file" "checkout:  M src/a.txt" "echo two >'$checkout/src/a.txt'"
git -C "$checkout" checkout -q -- src/a.txt
rm -rf "$checkout/log.txt" "$checkout/src/new" "$HOME/.cache/mesa_shader_cache"
check "the build folders and ccache" "" \
  "mkdir -p '$checkout/build/editor' '$checkout/build-asan' && touch '$checkout/build/editor/config.xml' '$checkout/build-asan/x' '$HOME/.cache/ccache/stats'"

# A checkout cloned into the home: its build folder is no leftover, a file
# left in it is named as the checkout's, and the home beside it still counts.
git clone -q "$checkout" "$HOME/lanthorn"
checkout="$HOME/lanthorn"
check "a checkout in the home: its build folder" "" \
  "mkdir -p '$checkout/build/editor/tests/screenshots' && touch '$checkout/build/editor/tests/screenshots/a.png'"
check "a checkout in the home: a file left in it" "checkout: ?? src/left.txt" "touch '$checkout/src/left.txt'"
rm -f "$checkout/src/left.txt"
out=$("$script" record "$state" "$checkout" && touch "$checkout/src/left.txt" && "$script" compare "$state" "$checkout" 2>&1) || true
[[ $out != *"home: $checkout"* ]] || fail "a file in a checkout in the home is named as the home's: $out"
rm -f "$checkout/src/left.txt"
check "a checkout in the home: a file beside it" "home: $HOME/.editor_tests" "touch '$HOME/.editor_tests'"
rm -f "$HOME/.editor_tests"

# A comparison without a record says so.
status=0
"$script" compare "$work/missing" "$checkout" 2>/dev/null || status=$?
((status == 2)) || fail "a missing record gives status 2, not $status"
