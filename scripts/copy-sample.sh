#!/usr/bin/env bash
# Keeps the user's own copy of the harbour sample in step with the tree's:
#   scripts/copy-sample.sh <the tree's sample folder> <the copy's folder>
# The editor writes beside a solution and its levels (autosave copies, the
# users' folders, temporary levels, exports), so it runs on the copy and the
# tree stays as it was checked out.
#
# The copy holds ".sample-manifest", the checksums of the sample's files as
# they were copied. A missing copy is made. When the tree's sample differs from
# that record (a newer or older checkout), a copy whose sample files are as
# they were copied is brought in step in place, keeping what the editor wrote
# there; a copy whose sample files the user changed (or one without a record)
# is moved aside whole, to "<copy>.kept-<date and time>", before a fresh copy
# is made, and the script says so on standard error; so is a copy holding a
# file of the user's where the tree's sample adds one. Nothing is overwritten.
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 <sample folder> <copy folder>" >&2
  exit 2
fi
if [[ ! -d "$1" ]]; then
  echo "copy-sample: no sample folder at $1" >&2
  exit 1
fi
source="$(cd "$1" && pwd)"
copy="$(realpath -m -- "$2")"
record=".sample-manifest"

# The sample's files, relative to its folder, each ended by a NUL: those git
# tracks when the tree is a clone (leftovers of an editor run there stay out),
# every file otherwise.
sample_files() {
  if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$source" ls-files -z | while IFS= read -r -d '' file; do
      [[ -f "$source/$file" ]] && printf '%s\0' "$file"
    done
  else
    (cd "$source" && find . -type f -printf '%P\0')
  fi
}

manifest() { (cd "$source" && sample_files | sort -z | xargs -0 -r sha256sum --) ; }

# Copies the sample's files into the folder, with their modes (the pre-launch
# tool stays executable), and records them.
fill() {
  (cd "$source" && sample_files | xargs -0 -r cp --parents -p -t "$1" --)
  printf '%s\n' "$wanted" > "$1/$record"
}

# A fresh copy, made beside its place and moved in whole.
make_copy() {
  mkdir -p "$(dirname "$copy")"
  local staging
  staging="$(mktemp -d "$(dirname "$copy")/.sample-XXXXXX")"
  chmod --reference="$source" "$staging"
  fill "$staging"
  mv -T "$staging" "$copy"
}

wanted="$(manifest)"

if [[ ! -e "$copy" && ! -L "$copy" ]]; then
  make_copy
  echo "copy-sample: the sample is copied to $copy" >&2
  exit 0
fi

if [[ -f "$copy/$record" && "$(cat "$copy/$record")" == "$wanted" ]]; then
  exit 0
fi

# True when a file the tree's sample adds stands already in the copy (one the
# user made there): filling in place would overwrite it.
new_file_taken() {
  local -A recorded=()
  local line file
  while IFS= read -r line; do recorded["${line#*  }"]=1; done < "$copy/$record"
  while IFS= read -r line; do
    file="${line#*  }"
    [[ -n "$file" && -z "${recorded[$file]+set}" ]] || continue
    [[ -e "$copy/$file" || -L "$copy/$file" ]] && return 0
  done <<< "$wanted"
  return 1
}

if [[ -d "$copy" && -f "$copy/$record" ]] && (cd "$copy" && sha256sum --check --status -- "$record" 2>/dev/null) &&
  ! new_file_taken; then
  # Untouched by the user: the files the sample no longer has go, the others
  # take the tree's bytes.
  while IFS= read -r line; do
    file="${line#*  }"
    [[ -f "$source/$file" ]] || rm -f -- "$copy/$file"
  done < "$copy/$record"
  fill "$copy"
  echo "copy-sample: the copy of the sample in $copy is brought in step with this tree" >&2
  exit 0
fi

kept="$copy.kept-$(date +%Y%m%d-%H%M%S)"
mv -T "$copy" "$kept"
make_copy
echo "copy-sample: the sample in this tree changed and so did your copy of it; your copy is kept as it was" \
  "in $kept, and $copy is a fresh copy" >&2
