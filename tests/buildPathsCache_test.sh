#!/usr/bin/env bash
# Build paths (lanthorn_build_paths, cmake/LanthornBuildPaths.cmake) of a
# target named by two calls, built in two checkouts of the same tree in
# different folders sharing one compiler cache: the target gets one generated
# file, the second checkout compiles only that file anew and its program reads
# its own paths, and a call made for the target from another folder, once
# its paths are written, stops the configuration with a message.
#
#   buildPathsCache_test.sh <source tree>
set -euo pipefail
tree="$1"
command -v ccache >/dev/null || { echo "ccache is not installed: nothing to check"; exit 0; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
export CCACHE_DIR="$work/ccache"
unset CCACHE_DISABLE CCACHE_RECACHE CCACHE_BASEDIR CCACHE_NOHASHDIR CCACHE_PCH_EXTSUM CCACHE_SLOPPINESS

first="$work/one/src"
second="$work/a-second-checkout/src"
mkdir -p "$first/paths"
cat >"$first/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(BuildPaths CXX)
set(CMAKE_CXX_STANDARD 20)
include("$tree/cmake/LanthornCompiler.cmake")
add_subdirectory(paths)
if(LATE_CALL)
  lanthorn_build_paths(paths_user LANTHORN_SHADER_PAK "/late")
endif()
CMAKE
cat >"$first/paths/CMakeLists.txt" <<'CMAKE'
add_executable(paths_user data.cpp out.cpp)
lanthorn_build_paths(paths_user LANTHORN_TEST_DATA_DIR "${CMAKE_CURRENT_SOURCE_DIR}/data")
lanthorn_build_paths(paths_user TBX_TEST_DATA_DIR "${CMAKE_CURRENT_BINARY_DIR}/out")
CMAKE
# The header that declares the paths, where the function's users find it.
mkdir -p "$first/tests/support"
cp "$tree/tests/support/buildPaths.h" "$first/tests/support/"
cat >"$first/paths/data.cpp" <<'SOURCE'
#include <cstdio>
#include "buildPaths.h"
void PrintOut();
int main() {
  std::printf("%s\n", LANTHORN_TEST_DATA_DIR);
  PrintOut();
}
SOURCE
cat >"$first/paths/out.cpp" <<'SOURCE'
#include <cstdio>
#include "buildPaths.h"
void PrintOut() { std::printf("%s\n", TBX_TEST_DATA_DIR); }
SOURCE
cp -r "$work/one" "$work/a-second-checkout"

configure() {
  CC=clang CXX=clang++ cmake -S "$1" -B "$1/build" -G Ninja "${@:2}" >"$work/configure.log" 2>&1
}
build() {
  ninja -C "$1/build" >"$work/build.log" 2>&1 || fail "building $1: $(cat "$work/build.log")"
}
count() {
  ccache --print-stats | awk -v key="$1" '$1 == key { n += $2 } END { print n + 0 }'
}

configure "$first" || fail "configuring $first: $(cat "$work/configure.log")"
configure "$second" || fail "configuring $second: $(cat "$work/configure.log")"
generated=$(find "$first/build" -name 'paths_user_buildPaths*.cpp' | wc -l)
((generated == 1)) || fail "the target has $generated generated files, not one"
build "$first"
[[ $("$first/build/paths/paths_user") == "$first/paths/data"$'\n'"$first/build/paths/out" ]] ||
  fail "the first checkout's program reads: $("$first/build/paths/paths_user")"

ccache -z >/dev/null
build "$second"
(($(count cache_miss) == 1)) || fail "the second checkout compiled $(count cache_miss) files anew, not one: $(ccache -s)"
(($(count direct_cache_hit) == 2)) || fail "the second checkout's sources missed the cache: $(ccache -s)"
[[ $("$second/build/paths/paths_user") == "$second/paths/data"$'\n'"$second/build/paths/out" ]] ||
  fail "the second checkout's program reads: $("$second/build/paths/paths_user")"

if configure "$first" -DLATE_CALL=ON; then fail "a call after the paths were written was taken"; fi
# CMake wraps the message's lines.
tr -s ' \n' '  ' <"$work/configure.log" | grep -q "paths were written with the folder of its first call" ||
  fail "the late call's message: $(cat "$work/configure.log")"
echo "passed"
