#!/usr/bin/env bash
# The build steps the scripts share: debug information as CI's unless another level is
# asked for, and a build that reports how far it is instead of the compiler's lines,
# showing the compiler's words when it fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

. "$root/scripts/lib/build.sh"
[ "$(BROVAN_DEBUG_INFO= brovan_debug_info)" = lines ] || fail "the default debug information is not CI's"
[ "$(BROVAN_DEBUG_INFO=full brovan_debug_info)" = full ] || fail "full debug information cannot be asked for"
if (BROVAN_DEBUG_INFO=much brovan_debug_info) 2>/dev/null; then fail "a level that does not exist was taken"; fi

# A small project of 20 steps, each saying something as a compiler would.
mkdir -p "$work/src"
{
  echo 'cmake_minimum_required(VERSION 3.20)'
  echo 'project(steps NONE)'
  for i in $(seq 20); do
    echo "add_custom_command(OUTPUT s$i COMMAND \${CMAKE_COMMAND} -E echo compiler-line-$i COMMAND \${CMAKE_COMMAND} -E touch s$i)"
    deps+=" s$i"
  done
  echo "add_custom_target(all_steps ALL DEPENDS$deps)"
  echo 'add_custom_target(broken COMMAND ${CMAKE_COMMAND} -E echo the-compiler-says-why COMMAND ${CMAKE_COMMAND} -E false)'
} >"$work/src/CMakeLists.txt"
BUILD_DIR="$work/build"
BUILD_JOBS=2
cmake -S "$work/src" -B "$BUILD_DIR" -G Ninja >/dev/null

out=$(brovan_build all_steps)
echo "$out"
grep -q '^build: all_steps on 2 cores' <<<"$out" || fail "the build does not say what it builds"
grep -Eq '^build: [0-9]+ of [0-9]+ steps$' <<<"$out" || fail "the build does not say how far it is"
[ "$(grep -c ' of .* steps$' <<<"$out")" -le 11 ] || fail "progress is said at every step when nobody watches"
grep -q '^build: done$' <<<"$out" || fail "the end of the build is not said"
if grep -q compiler-line <<<"$out"; then fail "the compiler's lines reach the terminal"; fi
grep -q compiler-line-7 "$BUILD_DIR/build.log" || fail "the compiler's lines are not kept in the log"

set +e
err=$(brovan_build broken 2>&1)
status=$?
set -e
echo "$err"
[ "$status" -ne 0 ] || fail "a failed build was reported as done"
grep -q '^build: failed' <<<"$err" || fail "a failure is not said"
grep -q the-compiler-says-why <<<"$err" || fail "a failure does not show the compiler's words"
echo "ok"
