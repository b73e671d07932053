#!/usr/bin/env bash
# Builds the C++ tests with clang under the address and undefined-behaviour
# sanitizers (BUKIRA_SANITIZE: undefined behaviour stops the test that meets
# it) in a build folder of their own, and runs them. Only the programs the
# tests run are built (bukira_test_programs): not the window, not the benchmarks.
# Usage: scripts/run-sanitize.sh [BUILD_DIR] [JOBS]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/sanitize}
jobs=${2:-$(nproc)}

# Unoptimised with line tables: reports name file and line, and the build
# takes half the time an optimised one does (the tests run a little slower).
CC=clang CXX=clang++ cmake -S "$root/app/desktop" -B "$build" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS_DEBUG="-O0 -gline-tables-only" -DCMAKE_CXX_FLAGS_DEBUG="-O0 -gline-tables-only" \
  -DBUKIRA_SANITIZE=ON -DBUKIRA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target bukira_test_programs

export ASAN_OPTIONS="${ASAN_OPTIONS:-strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/app/desktop/tests/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
