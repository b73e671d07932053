#!/usr/bin/env bash
# Builds every fuzz target (app/desktop/fuzz/*_fuzz.cpp) with clang's libFuzzer
# and the address sanitizer, then runs each for the given number of seconds.
# Usage: scripts/run-fuzz.sh SECONDS [BUILD_DIR] [JOBS]
# Each target keeps its corpus in BUILD_DIR/corpus/<target> (seeded from
# app/desktop/fuzz/seeds/<target> when present); a crash leaves its input in
# BUILD_DIR/artifacts and fails the run.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?seconds per target}
build=${2:-$root/build/fuzz}
jobs=${3:-$(nproc)}

CC=clang CXX=clang++ cmake -S "$root/app/desktop/fuzz" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs"

mkdir -p "$build/artifacts"
status=0
while IFS= read -r target; do
  [[ -n "$target" ]] || continue
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  if [[ -d "$root/app/desktop/fuzz/seeds/$target" ]]; then
    cp -n "$root/app/desktop/fuzz/seeds/$target"/* "$corpus"/ 2>/dev/null || true
  fi
  echo "== $target: ${seconds}s"
  log="$build/$target.log"
  if "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$target-" "$corpus" >"$log" 2>&1; then
    grep -E "^(Done|stat::number_of_executed_units|stat::peak_rss_mb)" "$log" || tail -n 3 "$log"
  else
    status=1
    echo "FAILED: $target (log: $log)"
    tail -n 40 "$log"
  fi
done <"$build/fuzz_targets.txt"
exit $status
