#!/bin/sh
# Pre-launch check of the sample solution: the solution folder comes first,
# then the content folders named in the solution (with "\" or "/"). Fails
# when one of them is missing.
solution="$1"
shift
for folder in "$@"; do
  folder=$(printf '%s' "$folder" | tr '\\' '/')
  if [ ! -d "$solution/$folder" ]; then
    echo "check_content: missing content folder $solution/$folder" >&2
    exit 1
  fi
done
exit 0
