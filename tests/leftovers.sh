#!/usr/bin/env bash
# What a test run must not leave behind: new files in the user's home or in
# the checkout. `record STATE` notes every path under $HOME and the
# checkout's `git status` (ignored and untracked files one by one) in the
# file STATE; `compare STATE`, after the run, prints every path that is new
# since and fails when there is one. Left out, because the build writes them
# and not the tests: the build folders (build*/ at the top of the checkout)
# and ccache's own folders ($CCACHE_DIR, ~/.ccache, ~/.cache/ccache,
# ~/.config/ccache). A checkout inside the home is looked at as a checkout.
#   tests/leftovers.sh record|compare STATE [CHECKOUT]
set -euo pipefail

usage() {
  echo "usage: tests/leftovers.sh record|compare STATE [CHECKOUT]" >&2
  exit 2
}
(($# == 2 || $# == 3)) || usage
mode=$1
state=$2
checkout=${3:-$(cd "$(dirname "$0")/.." && pwd)}
home=${HOME:?HOME is not set}
home=${home%/}

snapshot() {
  local prune=(-path "$home/.ccache" -o -path "$home/.cache/ccache" -o -path "$home/.config/ccache")
  if [[ -n ${CCACHE_DIR:-} ]]; then prune+=(-o -path "${CCACHE_DIR%/}"); fi
  # A checkout inside the home (a clone in ~) is looked at through git below,
  # which leaves out its build folders; listed here it would count them too.
  if [[ ${checkout%/} != "$home" ]]; then prune+=(-o -path "${checkout%/}"); fi
  find "$home" \( "${prune[@]}" \) -prune -o -print | sed 's|^|home: |'
  git -C "$checkout" status --porcelain --ignored --untracked-files=all -- . ':(exclude,glob)build*/**' |
    sed 's|^|checkout: |'
}

case "$mode" in
  record)
    snapshot | LC_ALL=C sort >"$state"
    ;;
  compare)
    [[ -r $state ]] || { echo "tests/leftovers.sh: no recorded state in $state" >&2; exit 2; }
    after=$(mktemp)
    trap 'rm -f "$after"' EXIT
    snapshot | LC_ALL=C sort >"$after"
    new=$(LC_ALL=C comm -13 "$state" "$after")
    if [[ -n $new ]]; then
      echo "tests/leftovers.sh: the run left these behind:" >&2
      printf '%s\n' "$new" >&2
      exit 1
    fi
    ;;
  *) usage ;;
esac
