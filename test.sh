#!/usr/bin/env bash
# Installs what is missing, builds everything (benchmarks included, not run)
# and runs every test through CTest. Tests that need a display run against
# Xvfb servers started here, one a core, with Mesa's software OpenGL.
# LANTHORN_TEST_DISPLAYS=N starts N servers instead. A run that leaves a
# file in the home or the checkout fails (tests/leftovers.sh).
#   ./test.sh                      plain build in build/
#   ./test.sh --sanitize=address   address+undefined sanitizers in build-asan/
#   ./test.sh --sanitize=thread    thread sanitizer in build-tsan/
set -euo pipefail
cd "$(dirname "$0")"

sanitize=""
for arg in "$@"; do
  case "$arg" in
    --sanitize=address) sanitize="address,undefined" ;;
    --sanitize=thread) sanitize="thread" ;;
    *) echo "usage: ./test.sh [--sanitize=address|--sanitize=thread]" >&2; exit 2 ;;
  esac
done

./scripts/install-deps.sh

build=build
bench=ON
case "$sanitize" in
  address,undefined) build=build-asan; bench=OFF ;;
  thread) build=build-tsan; bench=OFF ;;
esac

# Processor seconds (user + system) of the processes this script has waited
# for so far: build and tests are reported apart from the wall times.
# `times` runs in this shell (a subshell would count its own children only).
cpu_file=$(mktemp)
trap 'rm -f "$cpu_file"' EXIT
children_cpu() {
  times >"$cpu_file"
  cpu=$(awk 'END { s = 0; for (i = 1; i <= 2; i++) { split($i, p, "m"); s += p[1] * 60 + p[2] } printf "%d", s }' "$cpu_file")
}

# The sanitizer builds take the same compiler: clang builds the tree with the
# address and undefined-behaviour sanitizers in about 40 % of GCC's time
# (one large batch of the engine: 85 s against 225 s of processor time).
source scripts/choose-compiler.sh

build_start=$SECONDS
children_cpu
build_cpu_start=$cpu
cmake -S . -B "$build" -G Ninja -DLANTHORN_BUILD_TESTS=ON -DLANTHORN_BUILD_BENCH="$bench" \
  -DLANTHORN_SANITIZE="$sanitize" >/dev/null
cmake --build "$build"
build_seconds=$((SECONDS - build_start))
children_cpu
build_cpu=$((cpu - build_cpu_start))

# Every test process has a home of its own (tests/support/test_main.cpp);
# Mesa's compiled shaders are kept in the build folder instead, one cache for
# the whole run and the next ones, so that no test compiles them afresh
# (the X servers' own GL included).
export MESA_SHADER_CACHE_DIR="$PWD/$build/mesa-shader-cache"

# Private X servers for the tests labelled gui, one a core: each GUI test
# draws on a server of its own, which CTest hands out from the resource list
# written here (tests/support/test_main.cpp reads it), so GUI tests run side
# by side as the other tests do. Most of a GUI test's time is spent waiting
# for the server and the toolkit's timers, not computing: a small machine gets
# at least four servers (three for GUI tests) and runs as many tests at a
# time, where one a core drew every GUI test of two cores on one server, one
# after another, while the cores idled.
test_jobs=$(( $(nproc) > 4 ? $(nproc) : 4 ))
display_count=${LANTHORN_TEST_DISPLAYS:-$test_jobs}
displays=()
xvfb_pids=()
number_files=()
trap 'kill "${xvfb_pids[@]}" 2>/dev/null || true; rm -f "$cpu_file" "${number_files[@]}"' EXIT
# Each server takes a free display number itself and writes it once it
# accepts connections, so runs started side by side never share a number.
# Their messages stay in the build folder for a failed run's reader. A server
# that resets when its last client leaves refuses the clients that come
# during the reset ("Unable to initialize GTK+"), and a test's own short
# clients (xdotool, import) leave and come all the time: these never reset.
for i in $(seq "$display_count"); do
  number_file=$(mktemp)
  number_files+=("$number_file")
  Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" >"$build/xvfb-$i.log" 2>&1 &
  xvfb_pids+=($!)
done
for i in "${!xvfb_pids[@]}"; do
  for _ in $(seq 100); do
    kill -0 "${xvfb_pids[i]}" 2>/dev/null || break
    if read -r n <"${number_files[i]}" && [[ $n == [0-9]* ]]; then
      displays+=("$n")
      break
    fi
    sleep 0.1
  done
done
((${#displays[@]})) || { echo "test.sh: no X server started" >&2; exit 1; }
display=":${displays[0]}"
# The first server is the one the tests not labelled gui share; with more than
# one server, GUI tests draw only on the others, so a window such a test opens
# never lies over a GUI test's window while that test reads its pixels.
gui_displays=("${displays[@]}")
if ((${#displays[@]} > 1)); then gui_displays=("${displays[@]:1}"); fi
resource_spec="$PWD/$build/display-resources.json"
{
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"display": ['
  sep=""
  for n in "${gui_displays[@]}"; do
    printf '%s{"id": "%s", "slots": 1}' "$sep" "$n"
    sep=", "
  done
  printf ']}]}\n'
} >"$resource_spec"

export DISPLAY="$display" LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe SDL_VIDEODRIVER=dummy
# The leak check leaves out what system libraries keep for themselves
# (tests/lsan.supp names them).
[[ "$sanitize" == address* ]] && export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
# Some kernels map memory where ThreadSanitizer does not expect it; running
# without address randomisation avoids that.
runner=()
[[ "$sanitize" == thread ]] && command -v setarch >/dev/null && runner=(setarch "$(uname -m)" -R)

# A run leaves nothing in the home or the checkout: what is there now is
# noted, and anything new after the run fails it (tests/leftovers.sh).
leftovers_state="$PWD/$build/leftovers-before.txt"
tests/leftovers.sh record "$leftovers_state"

cd "$build"
test_start=$SECONDS
children_cpu
test_cpu_start=$cpu
status=0
# The run's own log: CTest's LastTest.log is written again by any `ctest`
# started in this folder meanwhile (a test that lists the tests does).
ctest_log="$PWD/ctest-run.log"
"${runner[@]}" ctest --output-on-failure -j"$test_jobs" --resource-spec-file "$resource_spec" \
  --output-log "$ctest_log" || status=$?
test_seconds=$((SECONDS - test_start))
# A CTest test runs a whole GoogleTest suite (cmake/LanthornTesting.cmake):
# CTest names the suite, this names the GoogleTest tests in it that failed,
# and those that started and never ended (a crash or a time-out).
if ((status != 0)); then
  "$OLDPWD/tests/failed-tests.sh" "$ctest_log" || true
fi
"$OLDPWD/tests/leftovers.sh" compare "$leftovers_state" || status=1
children_cpu
test_cpu=$((cpu - test_cpu_start))
printf 'test.sh: build %dm%02ds, tests %dm%02ds (wall time, %s cores)\n' \
  $((build_seconds / 60)) $((build_seconds % 60)) $((test_seconds / 60)) $((test_seconds % 60)) "$(nproc)"
printf 'test.sh: build %d, tests %d processor seconds (user + system)\n' "$build_cpu" "$test_cpu"
exit "$status"
