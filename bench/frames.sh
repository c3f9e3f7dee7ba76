#!/bin/sh
# Animations side by side: /J on every processor, the loop without /J, and POV-Ray's own animation
# (+KFI/+KFF) of the same scene, timed in one run for 50 frames at 64x48 and 20 frames at 320x240.
# Usage: bench/frames.sh [--runs N]    (N runs of each, 3 by default; the medians are compared)
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
runs=3
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    *) echo "usage: $0 [--runs N]" >&2; exit 2 ;;
  esac
done

"$root/scripts/install-deps.sh" hyperfine povray povray-includes >&2
build="$root/build-bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKALVANE_TESTS=OFF >/dev/null
cmake --build "$build" --target kalvane dosbatch -j"$(nproc)" >/dev/null
kalvane="$build/kalvane"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
# The loop hands over to dosbatch beside kalvane; POV-Ray keeps its user settings here.
COMSPEC=
HOME="$work"
export COMSPEC HOME

# The same sphere and plane, its clock from the pass (Kalvane) or from POV-Ray's frame (+KFI0 +KFF<last>).
scene() {
  cat <<SCENE
camera { location <0, 1.5, -4> look_at <0, 0.5, 0> }
light_source { <3, 5, -4> color rgb 1 }
plane { y, 0 pigment { checker color rgb 1 color rgb 0.2 } }
sphere { <2*clock-1, 1, 0>, 0.8 pigment { color rgb <1, 0.4, 0.1> } }
SCENE
}

processors=$(nproc)
printf 'Processors: %s (/J without a number uses every one)\n\n' "$processors"
printf '%-22s %10s %10s %10s %14s %14s\n' "animation" "/J" "loop" "POV-Ray" "/J vs POV-Ray" "/J vs loop"
verdict=0
for case in "50 64 48" "20 320 240"; do
  set -- $case
  frames=$1 width=$2 height=$3
  last=$((frames - 1))
  folder="$work/f$frames"
  mkdir -p "$folder"
  { printf '#loop "_loop>=%d"\n#eval _ext = _loop\n#eval clock = _loop/%d\n' "$last" "$last"; scene; } > "$folder/anim.pov"
  scene > "$folder/own.pov"
  size="+W$width +H$height"
  csv="$work/f$frames.csv"
  (cd "$folder" && hyperfine --runs "$runs" --warmup 0 --style none --export-csv "$csv" \
      -n jobs "$kalvane +Ianim.pov $size /J" \
      -n loop "$kalvane +Ianim.pov $size" \
      -n povray "povray +Iown.pov +Oown.tga +FT -D $size +KFI0 +KFF$last" >/dev/null 2>"$work/hyperfine.err") ||
    { cat "$work/hyperfine.err" >&2; exit 1; }
  median() { awk -F, -v name="$1" '$1 == name { print $4 }' "$csv"; }
  jobs=$(median jobs) loop=$(median loop) povray=$(median povray)
  line=$(awk -v j="$jobs" -v l="$loop" -v p="$povray" -v n="$frames" -v w="$width" -v h="$height" 'BEGIN {
    printf "%-22s %9.2fs %9.2fs %9.2fs %13.1fx %13.1fx", n " frames " w "x" h, j, l, p, p / j, l / j }')
  echo "$line"
  awk -v j="$jobs" -v p="$povray" 'BEGIN { exit !(p / j >= 3) }' || verdict=1
done
echo
if [ "$verdict" -eq 0 ]; then
  echo "/J is at least 3 times as fast as POV-Ray's own animation on both (medians of $runs runs)"
else
  echo "/J is NOT 3 times as fast as POV-Ray's own animation on both (medians of $runs runs)"
fi
