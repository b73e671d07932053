#!/usr/bin/env bash
# Builds the given targets of the one clang build under the address and
# undefined-behaviour sanitizers (BUKIRA_SANITIZE: undefined behaviour stops
# the program that meets it) with libFuzzer's coverage (BUKIRA_BUILD_FUZZ):
# the sanitizer tests (scripts/run-sanitize.sh) and the fuzz targets
# (scripts/run-fuzz.sh) link the same objects. Both configure it here, alike,
# so neither rebuilds what the other built.
# Usage: scripts/build-sanitize.sh BUILD_DIR JOBS TARGET...
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?build folder}
jobs=${2:?jobs}
shift 2

# -O1, as the address sanitizer advises, with line tables only: reports name
# file and line, the tests and the fuzz targets run at a useful speed, and
# full debug information would cost more time to write than it saves.
CC=clang CXX=clang++ cmake -S "$root/app/desktop" -B "$build" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" \
  -DBUKIRA_SANITIZE=ON -DBUKIRA_BUILD_FUZZ=ON -DBUKIRA_BUILD_BENCH=OFF >/dev/null
for target in "$@"; do
  cmake --build "$build" -j "$jobs" --target "$target"
done
