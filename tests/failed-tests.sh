#!/usr/bin/env bash
# Names the GoogleTest tests that failed in a CTest log (what
# `ctest --output-on-failure --output-log <file>` wrote, or Testing/Temporary/
# LastTest.log): those GoogleTest reports as failed (those their program
# stopped at its time limit, tests/support/testTimeLimit.h, said so), and
# those that started and never ended because their process crashed or was
# stopped. A CTest test that runs a whole suite is named by CTest; this names
# the tests inside it.
#   tests/failed-tests.sh build/ctest-run.log
set -euo pipefail
log=${1:?usage: tests/failed-tests.sh <CTest log>}
[[ -r "$log" ]] || { echo "failed-tests.sh: cannot read $log" >&2; exit 2; }
awk '
  function flush(   name) {
    for (name in open) print "  " name " (did not finish)"
    delete open
  }
  /^\[ RUN      \] / { open[$4] = 1; next }
  /^\[       OK \] / { name = $4; sub(/,$/, "", name); delete open[name]; next }
  /^\[  SKIPPED \] / { name = $4; sub(/,$/, "", name); delete open[name]; next }
  /^\[  FAILED  \] / && $5 !~ /^tests?,$/ {
    name = $4
    sub(/,$/, "", name)
    delete open[name]
    # A test its program stopped at the time limit keeps that said.
    reason = index($0, "(did not end within the time limit)") ? " (did not end within the time limit)" : ""
    if (!(name in failed) || reason != "") failed[name] = reason
    next
  }
  /^<end of output>$/ { flush() }
  END {
    flush()
    for (name in failed) print "  " name failed[name]
  }
' "$log" | sort -u | { mapfile -t lines; ((${#lines[@]})) || exit 0; echo "GoogleTest tests that failed:"; printf '%s\n' "${lines[@]}"; }
