#!/bin/sh
# Builds the fuzz targets with clang's libFuzzer and runs each for the given time, all at once; fails when
# any target found something.
# Usage: [JOBS=n] fuzz/run.sh [seconds per target, default 60] [targets...]
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
[ $# -gt 0 ] && shift
targets="${*:-expression lineeval fastpath options textfile errorscreen pass}"
"$root/scripts/install-deps.sh" clang libclang-rt-dev >&2
build="$root/build-fuzz"
CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVANE_FUZZ=ON \
  -DKALVANE_TESTS=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" >/dev/null
for target in $targets; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus" "$build/findings/$target"
  (cd "$build/findings/$target" &&
   "$build/fuzz_$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 -close_fd_mask=1 \
     -print_final_stats=1 -artifact_prefix="$build/findings/$target/" "$corpus" "$root/fuzz/seeds/$target" >"$build/fuzz_$target.log" 2>&1 ||
   echo "fuzz_$target: FINDING, see $build/fuzz_$target.log and $build/findings/$target") &
done
wait
status=0
for target in $targets; do
  printf '%-12s ' "$target"
  grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$build/fuzz_$target.log" |
    tr '\n' ' ' | sed 's/stat:://g'
  found="$(ls "$build/findings/$target" | grep -E '^(crash|leak|timeout|oom)-' | tr '\n' ' ' || true)"
  [ -n "$found" ] && status=1
  echo "$found"
done
exit "$status"
