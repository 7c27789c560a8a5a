#!/usr/bin/env bash
# A benchmark program started in a folder leaves nothing there: what its
# benchmarks write (the framework's log among it) goes to its run's own home.
#   bench/support/leavesNothing_test.sh PROGRAM FILTER
set -euo pipefail
(($# == 2)) || { echo "usage: leavesNothing_test.sh PROGRAM FILTER" >&2; exit 2; }
program=$1
filter=$2

folder=$(mktemp -d)
home=$(mktemp -d)
trap 'rm -rf "$folder" "$home"' EXIT
output="$home/output.txt"
status=0
(cd "$folder" && HOME="$home" "$program" --benchmark_filter="$filter" --benchmark_min_time=0.01 >"$output" 2>&1) ||
  status=$?
cat "$output"
if ((status != 0)); then
  echo "leavesNothing_test.sh: the program stopped with status $status" >&2
  exit 1
fi
grep -q "^BM_" "$output" || { echo "leavesNothing_test.sh: no benchmark ran" >&2; exit 1; }
left=$(ls -A "$folder")
if [[ -n $left ]]; then
  echo "leavesNothing_test.sh: the program left these in the folder it started in:" >&2
  printf '%s\n' "$left" >&2
  exit 1
fi
