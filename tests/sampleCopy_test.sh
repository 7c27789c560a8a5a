#!/usr/bin/env bash
# The sample copy of run.sh (scripts/copy-sample.sh) on a small sample outside
# any clone: a missing copy is made with the tool's mode kept, a copy in step
# is left alone, a copy the user did not touch follows a changed sample in
# place (keeping what the editor wrote there), and a copy the user changed,
# or one holding a file of the user's where the sample adds one, is kept whole
# beside a fresh one.
set -euo pipefail
script="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

sample="$work/tree/samples"
copy="$work/data/lanthorn/samples"
mkdir -p "$sample/levels" "$sample/tools"
echo "level one" > "$sample/levels/day.lv"
echo "old" > "$sample/levels/old.lv"
printf '#!/bin/sh\nexit 0\n' > "$sample/tools/check.sh"
chmod +x "$sample/tools/check.sh"

# Missing: made.
"$script" "$sample" "$copy" 2>/dev/null
[[ "$(cat "$copy/levels/day.lv")" == "level one" ]] || fail "the first run copies the level"
[[ -x "$copy/tools/check.sh" ]] || fail "the tool stays executable"

# In step: left alone, what the editor wrote stays.
echo "autosave" > "$copy/levels/day.autosave"
before="$(stat -c %Y "$copy/levels/day.lv")"
touch -d '2001-01-01' "$copy/levels/day.lv"
"$script" "$sample" "$copy" 2>"$work/err"
[[ ! -s "$work/err" ]] || fail "a copy in step is left without a word: $(cat "$work/err")"
[[ "$(stat -c %Y "$copy/levels/day.lv")" != "$before" ]] || fail "a copy in step is not copied again"

# The tree's sample changes, the copy is untouched: brought in step in place.
echo "level two" > "$sample/levels/day.lv"
rm "$sample/levels/old.lv"
echo "new" > "$sample/levels/new.lv"
"$script" "$sample" "$copy" 2>/dev/null
[[ "$(cat "$copy/levels/day.lv")" == "level two" ]] || fail "the untouched level follows the tree"
[[ -f "$copy/levels/new.lv" ]] || fail "a new file arrives"
[[ ! -e "$copy/levels/old.lv" ]] || fail "a file the sample no longer has goes"
[[ -f "$copy/levels/day.autosave" ]] || fail "what the editor wrote stays"
ls -d "$copy".kept-* >/dev/null 2>&1 && fail "nothing is kept aside for an untouched copy"

# The user edits the copy, then the tree's sample changes: kept whole.
echo "my level" > "$copy/levels/day.lv"
"$script" "$sample" "$copy" 2>"$work/err"
[[ "$(cat "$copy/levels/day.lv")" == "my level" ]] || fail "an edited copy in step with the tree is left alone"
echo "level three" > "$sample/levels/day.lv"
"$script" "$sample" "$copy" 2>"$work/err"
kept=("$copy".kept-*)
[[ ${#kept[@]} -eq 1 && -d "${kept[0]}" ]] || fail "the edited copy is kept beside the fresh one"
[[ "$(cat "${kept[0]}/levels/day.lv")" == "my level" ]] || fail "the kept copy holds the user's edit"
[[ "$(cat "$copy/levels/day.lv")" == "level three" ]] || fail "the fresh copy holds the tree's level"
grep -q "kept as it was in ${kept[0]}" "$work/err" || fail "the move is reported: $(cat "$work/err")"

# The user makes a file in the copy where the tree's sample then adds one of
# the same name: the copy is kept aside with the user's file, not filled over.
rm -rf "$copy".kept-*
echo "level three" > "$copy/levels/day.lv"
"$script" "$sample" "$copy" 2>/dev/null
echo "my new level" > "$copy/levels/added.lv"
echo "the tree's new level" > "$sample/levels/added.lv"
"$script" "$sample" "$copy" 2>"$work/err"
kept=("$copy".kept-*)
[[ ${#kept[@]} -eq 1 && -d "${kept[0]}" ]] || fail "a copy holding a file where the tree adds one is kept aside"
[[ "$(cat "${kept[0]}/levels/added.lv")" == "my new level" ]] || fail "the user's file is kept as it was"
[[ "$(cat "$copy/levels/added.lv")" == "the tree's new level" ]] || fail "the fresh copy holds the tree's file"
grep -q "kept as it was in ${kept[0]}" "$work/err" || fail "the move is reported: $(cat "$work/err")"
echo "PASSED"
