#!/usr/bin/env bash
# Builds the C++ tests in the sanitizer build (scripts/build-sanitize.sh) and
# runs them. Only the programs the tests run are built (bukira_test_programs):
# not the window, not the benchmarks.
# Usage: scripts/run-sanitize.sh [BUILD_DIR] [JOBS]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/sanitize}
jobs=${2:-$(nproc)}

bash "$root/scripts/build-sanitize.sh" "$build" "$jobs" bukira_test_programs

export ASAN_OPTIONS="${ASAN_OPTIONS:-strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/app/desktop/tests/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
