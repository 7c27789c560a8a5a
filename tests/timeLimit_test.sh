#!/usr/bin/env bash
# The time limit of the shared test main (tests/support/testTimeLimit.h), seen
# from outside: a test that hangs stops its program within the limit, named,
# with where it stood, the program it started stopped and the run's home
# removed; a hang in the tear-down after the last test is named as such; a
# test that ends in time passes.
#   timeLimit_test.sh <timeLimitProbe> <tests/failed-tests.sh>
set -euo pipefail
probe="$1"
failed_tests="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; [[ -f "$work/out" ]] && cat "$work/out" >&2; exit 1; }

# Runs the probe with a limit of $1 seconds on the tests $2, its run's home
# in a temporary folder of its own; the output goes to $work/out, the exit
# status to $status, the seconds it took to $took.
run() {
  rm -rf "$work/tmp"
  mkdir -p "$work/tmp"
  local start=$SECONDS
  status=0
  LANTHORN_TEST_TIME_LIMIT="$1" TMPDIR="$work/tmp" PROBE_PID_FILE="$work/pid" \
    "$probe" --gtest_filter="$2" >"$work/out" 2>&1 || status=$?
  took=$((SECONDS - start))
}

run 60 'TimeLimitProbe.EndsAtOnce'
((status == 0)) || fail "a test that ends at once failed ($status)"
grep -q TIMEOUT "$work/out" && fail "a test that ends at once was stopped"

run 3 'TimeLimitProbe.HangsWithAProgramItStarted'
((status == 1)) || fail "the hung test's program exited with $status"
# The limit, and at most the few seconds the stack and the stopping take; a
# loaded machine gets a generous margin.
((took <= 60)) || fail "the hung test took $took s"
grep -qxF '[ TIMEOUT  ] TimeLimitProbe.HangsWithAProgramItStarted did not end within 3 s: stopped.' "$work/out" ||
  fail "the hang is not named"
grep -qF '[  FAILED  ] TimeLimitProbe.HangsWithAProgramItStarted' "$work/out" || fail "no failure line for the hung test"
grep -q 'The main thread stood in:' "$work/out" || fail "no stack"
if command -v addr2line >/dev/null; then
  grep -q 'WaitForAFrameThatNeverComes' "$work/out" || fail "the stack does not show where the test waited"
fi
[[ "$("$failed_tests" "$work/out")" == *"TimeLimitProbe.HangsWithAProgramItStarted (did not end within the time limit)"* ]] ||
  fail "failed-tests.sh does not name the hung test"
[[ -s "$work/pid" ]] || fail "the probe wrote no child"
child="$(cat "$work/pid")"
# Still running: an ended program may stay a zombie until someone reaps it.
running() { [[ -r "/proc/$1/stat" && "$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1)" != Z ]]; }
for _ in $(seq 100); do
  running "$child" || break
  sleep 0.1
done
running "$child" && { kill "$child"; fail "the program the hung test started still runs"; }
[[ -z "$(ls -A "$work/tmp")" ]] || fail "the run's home was left: $(ls -A "$work/tmp")"

PROBE_HANG_IN_TEAR_DOWN=1 run 3 'TimeLimitProbe.EndsAtOnce'
((status == 1)) || fail "a hang in the tear-down exited with $status"
grep -qxF '[ TIMEOUT  ] the tear-down after TimeLimitProbe.EndsAtOnce did not end within 3 s: stopped.' "$work/out" ||
  fail "the hang in the tear-down is not named"
grep -qF '[  FAILED  ]' "$work/out" && fail "a test that passed is named as failed"
[[ -z "$(ls -A "$work/tmp")" ]] || fail "the run's home was left after the tear-down's hang"
echo "passed"
