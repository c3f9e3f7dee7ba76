#!/bin/sh
# Whole-process benchmark: kalvane against cpp -P, m4 and cat on large generated scenes, and on the
# flat scene against gpp and POV-Ray 3.7's own parse of it.
# Usage: bench/run.sh [--runs N] [--update-digests]
# Checks that the "$.POV" of every scene is byte-identical to the digest stored in
# bench/digests.txt (--update-digests stores the current ones instead), then prints
# a table of medians, the ratios of the others' times to kalvane's, kalvane's peak
# memory, the two ratios of kalvane's own times that the loop and the many
# variables are judged by, the instructions per flat-scene line (callgrind), and
# the system calls of the flat scene.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
runs=10
update=0
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --update-digests) update=1; shift ;;
    *) echo "usage: $0 [--runs N] [--update-digests]" >&2; exit 2 ;;
  esac
done

"$root/scripts/install-deps.sh" hyperfine m4 time cpp gpp povray valgrind strace >&2
build="$root/build-bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKALVANE_TESTS=OFF >/dev/null
cmake --build "$build" --target kalvane -j"$(nproc)" >/dev/null
kalvane="$build/kalvane"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
"$root/bench/generate.sh" "$work"

# The hand-over runs a program that does nothing: only the parse is timed.
COMSPEC=/bin/true
export COMSPEC
scenes="flat loop loop-unrolled vars10000 vars10 flat-povray3"

# The output first: a faster program that writes something else is no faster.
digests="$root/bench/digests.txt"
for scene in $scenes; do
  "$kalvane" "+I$scene.pov" >/dev/null
  printf '%s %s\n' "$scene" "$(sha256sum '$.POV' | cut -d' ' -f1)"
done > "$work/digests.new"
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

peak() {  # peak resident memory of one kalvane run on scene $1, in KiB
  /usr/bin/time -f %M "$kalvane" "+I$1.pov" 2>&1 >/dev/null | tail -1
}

# Every program writes its result into a file, as kalvane writes "$.POV".
printf '\n%-14s %9s %9s %9s %9s %7s %7s %7s %8s\n' scene kalvane "cpp -P" m4 cat "cpp/k" "m4/k" "cat/k" "peak MB"
for scene in $scenes; do
  hyperfine --style none --runs "$runs" --warmup 1 -N --output="$work/out" --export-csv "$work/$scene.csv" \
    "$kalvane +I$scene.pov" "cpp -P $scene.cpp" "m4 $scene.m4" "cat $scene.pov" >/dev/null 2>"$work/hyperfine.log" ||
    { cat "$work/hyperfine.log" >&2; exit 1; }
  # The columns of the CSV: command, mean, stddev, median, ...; one row per command.
  awk -F, -v s="$scene" -v mem="$(peak "$scene")" '
    NR > 1 { median[NR - 1] = $4 }
    END {
      k = median[1]
      printf "%-14s %8.3fs %8.3fs %8.3fs %8.3fs %6.2fx %6.2fx %6.2fx %8.1f\n", s, k, median[2], median[3], median[4],
        median[2] / k, median[3] / k, median[4] / k, mem / 1024
      print s, k >> "'"$work/kalvane-medians"'"
    }' "$work/$scene.csv"
done

# What a user would otherwise run on the flat scene: gpp (slow on many macros, so on this scene only), and
# POV-Ray's own parse of the scene written in its language, which the #error at its end stops there.
hyperfine --style none --runs "$runs" --warmup 1 -N --output="$work/out" --export-csv "$work/gpp.csv" \
  "gpp flat.cpp" >/dev/null 2>"$work/hyperfine.log" || { cat "$work/hyperfine.log" >&2; exit 1; }
hyperfine --style none --runs "$runs" --warmup 1 -N -i --output="$work/out" --export-csv "$work/povray.csv" \
  "povray +Iflat37.pov -D +W1 +H1 -GA +O$work/out.png" >/dev/null 2>"$work/hyperfine.log" ||
  { cat "$work/hyperfine.log" >&2; exit 1; }
for other in gpp povray; do
  awk -F, -v o="$other" 'NR == 2 { print o, $4 }' "$work/$other.csv"
done | awk -v k="$(awk '$1 == "flat" { print $2 }' "$work/kalvane-medians")" '
  { name = $1 == "gpp" ? "gpp" : "POV-Ray 3.7 parse"; printf "flat scene, %-18s %8.3fs %6.2fx kalvane\n", name, $2, $2 / k }'

awk -v short="$(peak flat-short)" -v long="$(peak flat)" -v longest="$(peak flat-long)" '
  { k[$1] = $2 }
  END {
    printf "\nloop turn / the same 5 lines flat (loop / loop-unrolled): %.2f (target <= 1.5)\n", k["loop"] / k["loop-unrolled"]
    printf "10,000 variables / 10 variables: %.2f (target <= 1.5)\n", k["vars10000"] / k["vars10"]
    printf "flat scene in POV-Ray 3 mode / flat scene: %.2f (target <= 1.2)\n", k["flat-povray3"] / k["flat"]
    printf "peak memory, flat scene of 20,000 / 200,000 / 2,000,000 lines: %.1f / %.1f / %.1f MB (target < 16 MB)\n",
      short / 1024, long / 1024, longest / 1024
  }' "$work/kalvane-medians"

# Instructions do not depend on the machine's load: those of the flat scene's
# first 20,000 lines, less those of an empty scene, per line. The hand-over is
# made to fail, so that the profile is written at the exit.
: > empty.pov
for scene in empty flat-short; do
  COMSPEC=/nonexistent valgrind --tool=callgrind --callgrind-out-file="$work/$scene.callgrind" "$kalvane" "+I$scene.pov" \
    >/dev/null 2>"$work/$scene.valgrind" || true
done
awk '/Collected :/ { n[FILENAME] = $NF } END {
    for (f in n) if (f ~ /empty/) e = n[f]; else s = n[f]
    printf "instructions per flat-scene line (callgrind): %d\n", (s - e) / 20001
  }' "$work/empty.valgrind" "$work/flat-short.valgrind"

# System calls of the whole flat scene.
strace -f -c -o "$work/strace" "$kalvane" +Iflat.pov >/dev/null
awk '$NF ~ /^(read|write|lseek|total)$/ { printf "%s %s, ", $NF, $4 } END { print "system calls of the flat scene" }' \
  "$work/strace"
