#!/bin/sh
# Whole-process benchmark: kalvane against cpp -P, m4 and cat on large generated scenes.
# Usage: bench/run.sh [--runs N] [--update-digests]
# Prints a table of medians and ratios to kalvane, and kalvane's peak memory; checks
# that the "$.POV" of every scene is byte-identical to the stored digest.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
runs=5
update=0
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --update-digests) update=1; shift ;;
    *) echo "usage: $0 [--runs N] [--update-digests]" >&2; exit 2 ;;
  esac
done

"$root/scripts/install-deps.sh" hyperfine m4 time cpp >&2
build="$root/build-bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKALVANE_TESTS=OFF >/dev/null
cmake --build "$build" --target kalvane -j"$(nproc)" >/dev/null
kalvane="$build/kalvane"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
"$root/bench/generate.sh" "$work"

# The hand-over runs a program that does nothing: only the parse is timed.
export COMSPEC=/bin/true

digests="$root/bench/digests.txt"
: > "$work/digests.new"
peak() {  # peak resident memory of one kalvane run, in KiB
  /usr/bin/time -f %M "$kalvane" "+I$1" 2>&1 >/dev/null | tail -1
}
median() {  # median seconds of the command in hyperfine's CSV
  awk -F, 'NR == 2 { print $3 }' "$1"
}
bench() {  # name, then commands
  name="$1"; shift
  hyperfine --style none --runs "$runs" --warmup 1 -N --export-csv "$work/$name.csv" "$@" >/dev/null
}

printf '%-22s %10s %10s %10s %10s %8s %8s %8s\n' scene kalvane "cpp -P" m4 cat "cpp/k" "m4/k" "peak MB"
for scene in flat loop loop-unrolled vars10000 vars10; do
  pov="$scene.pov"
  "$kalvane" "+I$pov" >/dev/null
  printf '%s %s\n' "$scene" "$(sha256sum '$.POV' | cut -d' ' -f1)" >> "$work/digests.new"
  mem=$(peak "$pov")
  set -- "$kalvane +I$pov" "cpp -P $scene.cpp" "m4 $scene.m4" "cat $pov"
  for i in 1 2 3 4; do
    eval "cmd=\${$i}"
    bench "$scene-$i" "$cmd"
  done
  k=$(median "$work/$scene-1.csv"); c=$(median "$work/$scene-2.csv")
  m=$(median "$work/$scene-3.csv"); t=$(median "$work/$scene-4.csv")
  awk -v s="$scene" -v k="$k" -v c="$c" -v m="$m" -v t="$t" -v mem="$mem" 'BEGIN {
    printf "%-22s %9.3fs %9.3fs %9.3fs %9.3fs %7.1fx %7.1fx %8.1f\n", s, k, c, m, t, c / k, m / k, mem / 1024 }'
  eval "k_$(echo "$scene" | tr -c 'a-z0-9\n' '_')=$k"
done

awk -v l="$k_loop" -v u="$k_loop_unrolled" -v a="$k_vars10000" -v b="$k_vars10" 'BEGIN {
  printf "\nloop turn / same 5 lines flat: %.2f (target <= 1.5)\n", l / u
  printf "10,000 variables / 10 variables: %.2f (target <= 1.5)\n", a / b }'

if [ "$update" = 1 ] || [ ! -f "$digests" ]; then
  cp "$work/digests.new" "$digests"
  echo "digests written to $digests"
elif cmp -s "$work/digests.new" "$digests"; then
  echo "\$.POV of every scene identical to the stored digests"
else
  echo "\$.POV DIFFERS from the stored digests:" >&2
  diff "$digests" "$work/digests.new" >&2 || true
  exit 1
fi
