#!/usr/bin/env bash
# A benchmark program's benchmarks run several times over in one process: each
# repetition sets its benchmark up again after the one before, so a set-up
# that cannot be repeated shows as an error, an assertion or a stopped
# program. Runs on the display CTest grants (CTEST_RESOURCE_GROUP_0_DISPLAY,
# "id:91,slots:1"), else on $DISPLAY, in a home of its own.
#   bench/support/repeats_test.sh PROGRAM FILTER REPETITIONS
set -euo pipefail
(($# == 3)) || { echo "usage: repeats_test.sh PROGRAM FILTER REPETITIONS" >&2; exit 2; }
program=$1
filter=$2
repetitions=$3

if [[ ${CTEST_RESOURCE_GROUP_0_DISPLAY:-} =~ id:([^,]+) ]]; then
  export DISPLAY=":${BASH_REMATCH[1]}"
fi
[[ -n ${DISPLAY:-} ]] || { echo "repeats_test.sh: needs an X display" >&2; exit 1; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
output="$home/output.txt"
status=0
HOME="$home" LIBGL_ALWAYS_SOFTWARE=1 MESA_SHADER_CACHE_DIR="$home/mesa-shader-cache" \
  "$program" --benchmark_filter="$filter" --benchmark_repetitions="$repetitions" \
  --benchmark_min_time=0.01 >"$output" 2>&1 || status=$?
cat "$output"
if ((status != 0)); then
  echo "repeats_test.sh: the program stopped with status $status" >&2
  exit 1
fi
if grep -q -e "ERROR OCCURRED" -e "assert failed" "$output"; then
  echo "repeats_test.sh: a repetition failed" >&2
  exit 1
fi
# One line a repetition, beside the aggregates' lines.
runs=$(grep -E "^BM_" "$output" | grep -c -v -E "_(mean|median|stddev|cv) " || true)
if ((runs < repetitions)); then
  echo "repeats_test.sh: $runs runs, fewer than $repetitions repetitions" >&2
  exit 1
fi
