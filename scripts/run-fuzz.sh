#!/usr/bin/env bash
# Builds every fuzz target (app/desktop/fuzz/*_fuzz.cpp) in the sanitizer
# build (scripts/build-sanitize.sh), then runs each for the given number of
# seconds, JOBS of them at once.
# Usage: scripts/run-fuzz.sh SECONDS [BUILD_DIR] [JOBS]
# The programs are in BUILD_DIR/fuzz. Each target keeps its corpus in
# BUILD_DIR/fuzz/corpus/<target> (seeded from app/desktop/fuzz/seeds/<target>
# when present); a crash leaves its input in BUILD_DIR/fuzz/artifacts and
# fails the run.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?seconds per target}
sanitize_build=${2:-$root/build/sanitize}
jobs=${3:-$(nproc)}

bash "$root/scripts/build-sanitize.sh" "$sanitize_build" "$jobs" bukira_fuzz_targets
build=$sanitize_build/fuzz

mkdir -p "$build/artifacts"

# Runs one target; its log in BUILD_DIR/fuzz/<target>.log, its exit status in <target>.status.
run_target() {
  local target=$1 corpus="$build/corpus/$1"
  mkdir -p "$corpus"
  if [[ -d "$root/app/desktop/fuzz/seeds/$target" ]]; then
    cp -n "$root/app/desktop/fuzz/seeds/$target"/* "$corpus"/ 2>/dev/null || true
  fi
  local status=0
  "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target-" "$corpus" >"$build/$target.log" 2>&1 || status=$?
  echo "$status" >"$build/$target.status"
}

# Up to JOBS targets at once; the results are reported in the targets' order.
mapfile -t targets < <(grep -v '^$' "$build/fuzz_targets.txt")
for target in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
  run_target "$target" &
done
wait

status=0
for target in "${targets[@]}"; do
  log="$build/$target.log"
  echo "== $target: ${seconds}s"
  if [[ "$(cat "$build/$target.status")" == 0 ]]; then
    grep -E "^(Done|stat::number_of_executed_units|stat::peak_rss_mb)" "$log" || tail -n 3 "$log"
  else
    status=1
    echo "FAILED: $target (log: $log)"
    tail -n 40 "$log"
  fi
done
exit $status
