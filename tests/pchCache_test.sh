#!/usr/bin/env bash
# A target with a precompiled header (lanthorn_precompile_headers, from
# cmake/LanthornCompiler.cmake) built in two checkouts of the same tree in
# different folders, sharing one compiler cache: the second checkout's source
# file that uses the header comes from the cache, a change to a precompiled
# header is never answered with the first checkout's object, and a compile
# that misses the cache still works once the first checkout is gone.
#
#   pchCache_test.sh <source tree>
set -euo pipefail
tree="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

command -v ccache >/dev/null || { echo "ccache is not installed: nothing to check"; exit 0; }
export CCACHE_DIR="$work/ccache"
unset CCACHE_DISABLE CCACHE_RECACHE CCACHE_BASEDIR CCACHE_NOHASHDIR CCACHE_PCH_EXTSUM CCACHE_SLOPPINESS

first="$work/one/src"
second="$work/a-second-checkout/src"
mkdir -p "$first"
cat >"$first/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(PchCache CXX)
set(CMAKE_CXX_STANDARD 20)
include("$tree/cmake/LanthornCompiler.cmake")
add_executable(pch_user user.cpp)
lanthorn_precompile_headers(pch_user <vector> "\${CMAKE_CURRENT_SOURCE_DIR}/shared.h")
CMAKE
cat >"$first/shared.h" <<'HEADER'
#pragma once
inline int sharedValue() { return 1; }
HEADER
cat >"$first/user.cpp" <<'SOURCE'
#include <cstdio>
int main() {
  std::vector<int> values{sharedValue()};
  std::printf("%d\n", values[0]);
}
SOURCE
cp -r "$work/one" "$work/a-second-checkout"

configure() {
  CC=clang CXX=clang++ cmake -S "$1" -B "$1/build" -G Ninja >"$work/configure.log" 2>&1 ||
    fail "configuring $1: $(cat "$work/configure.log")"
}
build() {
  ninja -C "$1/build" >"$work/build.log" 2>&1 || fail "building $1: $(cat "$work/build.log")"
}
# The number of compiles since the last zeroing that ccache answered.
hits() {
  ccache --print-stats | awk '$1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { n += $2 } END { print n + 0 }'
}

configure "$first"
configure "$second"
build "$first"
[[ $("$first/build/pch_user") == 1 ]] || fail "the first checkout's program does not print 1"

# The second checkout: its precompiled header is its own, the file using it
# comes from the cache.
ccache -z >/dev/null
build "$second"
(($(hits) == 1)) || fail "the second checkout's source file missed the cache ($(hits) hits): $(ccache -s)"
[[ $("$second/build/pch_user") == 1 ]] || fail "the second checkout's program does not print 1"

# The first checkout is gone: a compile that misses the cache reads the
# second checkout's precompiled header, made from the second's files.
rm -rf "$work/one"
touch "$second/user.cpp"
CCACHE_DISABLE=1 build "$second"
[[ $("$second/build/pch_user") == 1 ]] || fail "without the first checkout the program does not print 1"

# A precompiled header that changes makes the file using it compile anew.
sed -i 's/return 1;/return 2;/' "$second/shared.h"
build "$second"
[[ $("$second/build/pch_user") == 2 ]] || fail "after the header changed the program does not print 2"
echo "passed"
