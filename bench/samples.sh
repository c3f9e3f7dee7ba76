#!/bin/sh
# POV-Ray 3.7's own sample scenes rendered by POV-Ray alone and through Kalvane, compared pixel for pixel.
# Usage: bench/samples.sh [--jobs N] [--timeout SECONDS] [--size WxH] [--keep DIR] [--only SUBSTRING]
# For each sample scene (the .pov files of Debian's povray-examples) a scratch copy of the scene's folder
# is made twice: in one POV-Ray renders the scene itself, in the other Kalvane writes "$.POV" (the
# hand-over runs /bin/true) and POV-Ray renders that. POV-Ray's options are the same both ways (small
# images, one thread), so what is measured is Kalvane's text alone, not the options of "$.DEF". The
# images are raw PPM files, alike when their pixels are byte for byte the same (the render date that
# POV-Ray writes into the header is left out). When they differ, POV-Ray renders the scene alone once
# more: a second image unlike the first means POV-Ray itself is not repeatable on that scene.
# A scene whose INI file of the same name animates it is rendered frame by frame with that INI file,
# Kalvane given the frame's clock (+K); it is alike when every frame is.
# --size sets the images' size (80x60 unless told); --keep DIR keeps every scratch folder with its logs
# and images there; --only renders only the scenes whose path holds SUBSTRING. Prints one line per
# scene that is not alike, then the table.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
limit=120
keep=""
only=""
size=80x60
while [ $# -gt 0 ]; do
  case "$1" in
    --jobs) jobs="$2"; shift 2 ;;
    --timeout) limit="$2"; shift 2 ;;
    --size) size="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    --only) only="$2"; shift 2 ;;
    *) echo "usage: $0 [--jobs N] [--timeout SECONDS] [--size WxH] [--keep DIR] [--only SUBSTRING]" >&2; exit 2 ;;
  esac
done

"$root/scripts/install-deps.sh" povray povray-includes povray-examples >&2
scenes="${KALVANE_SAMPLES:-/usr/share/povray-3.7/scenes}"
build="$root/build-bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKALVANE_TESTS=OFF >/dev/null
cmake --build "$build" --target kalvane -j"$(nproc)" >/dev/null
kalvane="$build/kalvane"

if [ -n "$keep" ]; then
  work="$keep"
  rm -rf "$work"
  mkdir -p "$work"
else
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
fi

# One thread per render: the renders run side by side, and radiosity is then the same on every run.
POVRAY_OPTIONS="+W${size%x*} +H${size#*x} -D +FP +WT1"
KALVANE_LIMIT="$limit"
KALVANE_BIN="$kalvane"
export POVRAY_OPTIONS KALVANE_LIMIT KALVANE_BIN

# One render: $1 the samples' folder, $2 the scene's path under it, $3 the frame of its animation (empty
# for a still), $4 the scratch folder. Writes "status|note" to $4/result.
cat > "$work/one.sh" <<'EOF'
#!/bin/sh
scenes="$1"; scene="$2"; frame="$3"; dir="$4"
base="$(basename "$scene")"
src="$scenes/$(dirname "$scene")"
result() { printf '%s|%s\n' "$1" "$2" > "$dir/result"; exit 0; }
# POV-Ray's first message of an error, with the file and line it names: a file it cannot find first,
# since a note on an image's gamma comes before it.
why() { { grep -a 'Cannot' "$1"; grep -a -E 'Error|error' "$1"; } | head -1 | cut -c1-150; }
# The pixels of a PPM image, without the comments of its header (one is the render date).
pixels() { sed -e '1,6{/^#/d}' "$1"; }
# A frame is rendered with the scene's INI file, which sets its clock, and that frame alone.
animation=""
[ -n "$frame" ] && animation="${base%.pov}.ini +SF$frame +EF$frame"
render() {  # $1 folder, $2 scene file, $3 image name (POV-Ray adds the frame number to a frame's)
  (cd "$1" && timeout "$KALVANE_LIMIT" povray $animation "+I$2" "+O$3.ppm" $POVRAY_OPTIONS > render.log 2>&1)
}
image() { ls "$1/$2"*.ppm 2>/dev/null | head -1; }
mkdir -p "$dir"
for copy in alone kalvane; do
  mkdir -p "$dir/$copy"
  find "$src" -maxdepth 1 -type f -exec cp {} "$dir/$copy/" \;
done
clock=""
if [ -n "$frame" ]; then
  # Kalvane is given the frame's clock as POV-Ray works it out from the INI file.
  printf '#version 3.7;\n#debug concat("clock=", str(clock, 0, 17), "\\n")\n' > "$dir/alone/clock-probe.pov"
  clock="$(cd "$dir/alone" && povray $animation +Iclock-probe.pov +W1 +H1 -D +FP +Oclock-probe.ppm 2>&1 |
    sed -n 's/^clock=//p')"
  rm -f "$dir/alone/clock-probe"*
  [ -n "$clock" ] || result alone-failed "no clock for frame $frame"
fi
render "$dir/alone" "$base" alone; rc=$?
[ $rc -eq 124 ] && result timeout "POV-Ray alone took longer than ${KALVANE_LIMIT}s"
[ $rc -ne 0 ] && result alone-failed "$(why "$dir/alone/render.log")"
(cd "$dir/kalvane" && COMSPEC=/bin/true timeout "$KALVANE_LIMIT" "$KALVANE_BIN" "+I$base" ${clock:+"+K$clock"} \
  > kalvane.log 2>&1); rc=$?
[ $rc -eq 124 ] && result timeout "Kalvane took longer than ${KALVANE_LIMIT}s"
[ $rc -ne 0 ] && result kalvane-failed "Kalvane exit $rc: $(grep -a -v '^$' "$dir/kalvane/kalvane.log" | tail -1 | cut -c1-150)"
render "$dir/kalvane" '$.POV' kalvane; rc=$?
[ $rc -eq 124 ] && result timeout "POV-Ray on \$.POV took longer than ${KALVANE_LIMIT}s"
[ $rc -ne 0 ] && result kalvane-failed "POV-Ray refuses \$.POV: $(why "$dir/kalvane/render.log")"
pixels "$(image "$dir/alone" alone)" > "$dir/alone.pixels"
pixels "$(image "$dir/kalvane" kalvane)" > "$dir/kalvane.pixels"
cmp -s "$dir/alone.pixels" "$dir/kalvane.pixels" && result alike ""
render "$dir/alone" "$base" again
pixels "$(image "$dir/alone" again)" > "$dir/again.pixels"
cmp -s "$dir/alone.pixels" "$dir/again.pixels" || result unrepeatable "POV-Ray alone renders it differently twice"
# How many bytes of the pixels differ, and by how much at most (cmp -l gives them in octal).
result differ "$(cmp -l "$dir/alone.pixels" "$dir/kalvane.pixels" | awk '
  function octal(t,   v, i) { v = 0; for (i = 1; i <= length(t); i++) v = v * 8 + substr(t, i, 1); return v }
  { d = octal($2) - octal($3); if (d < 0) d = -d; if (d > most) most = d; n++ }
  END { printf "%d byte%s of the pixels differ%s, by at most %d", n, n == 1 ? "" : "s", n == 1 ? "s" : "", most }')"
EOF
chmod +x "$work/one.sh"

# The frames of a scene's animation, none for a still: those its INI file of the same name sets.
frames() {
  ini="$scenes/${1%.pov}.ini"
  [ -f "$ini" ] || return 0
  first="$(sed -n -E 's/^[[:space:]]*(Initial_Frame[[:space:]]*=|[+]KFI)[[:space:]]*([0-9]+).*/\2/ip' "$ini" | tail -1)"
  last="$(sed -n -E 's/^[[:space:]]*(Final_Frame[[:space:]]*=|[+]KFF)[[:space:]]*([0-9]+).*/\2/ip' "$ini" | tail -1)"
  [ "${last:-1}" -gt "${first:-1}" ] && seq "${first:-1}" "$last"
  return 0
}

# The jobs: a scene and its frame (none for a still), one a line, each with a scratch folder of its own.
(cd "$scenes" && find . -name '*.pov' | sed 's|^\./||' | sort) | grep -F -e "$only" |
  while IFS= read -r scene; do
    f="$(frames "$scene")"
    if [ -z "$f" ]; then printf '%s\t\n' "$scene"; else printf '%s\n' "$f" | sed "s|^|$scene	|"; fi
  done > "$work/jobs" || true
awk -F'\t' '{ printf "%s|%s|%s/%05d\n", $1, $2, w, NR }' w="$work" "$work/jobs" |
  tr '\n' '\0' |
  xargs -0 -P "$jobs" -n 1 sh -c 's="$1"; IFS="|"; set -- $2; exec "$0" "$s" "$1" "$2" "$3"' "$work/one.sh" "$scenes" ||
  true
# A job without a result was stopped (by the disk, a signal): it counts against Kalvane, to be looked at.
n=0
while IFS= read -r job; do
  n=$((n + 1))
  dir="$(printf '%s/%05d' "$work" "$n")"
  if [ -f "$dir/result" ]; then
    printf '%s\t%s\n' "$job" "$(cat "$dir/result")"
  else
    printf '%s\tkalvane-failed|no result: the job stopped\n' "$job"
  fi
done < "$work/jobs" > "$work/results"

# One line per scene: its worst frame decides, and an animation names the frames that are not alike.
awk -F'\t' '
  BEGIN {
    split("kalvane-failed differ timeout unrepeatable alone-failed alike", order, " ")
    for (i = 1; i <= 6; i++) rank[order[i]] = i
  }
  {
    split($3, r, "|")
    if (!($1 in worst)) { names[++count] = $1; worst[$1] = "alike" }
    frames[$1]++
    if (r[1] != "alike") { bad[$1]++; list[$1] = list[$1] (bad[$1] > 1 ? "," : "") $2 }
    if (rank[r[1]] < rank[worst[$1]]) { worst[$1] = r[1]; note[$1] = r[2] }
  }
  END {
    label["alike"] = "alike"; label["differ"] = "differ"; label["kalvane-failed"] = "Kalvane failed"
    label["alone-failed"] = "POV-Ray alone failed"; label["timeout"] = "timeout"
    label["unrepeatable"] = "POV-Ray not repeatable"
    for (i = 1; i <= count; i++) {
      s = names[i]; total[worst[s]]++
      if (worst[s] == "alike") continue
      which = frames[s] > 1 ? sprintf(" [frames %s of %d]", list[s], frames[s]) : ""
      printf "%-22s %-40s %s%s\n", label[worst[s]], s, note[s], which
    }
    printf "\n%-26s %5d\n", "scenes", count
    for (i = 1; i <= 6; i++) printf "%-26s %5d\n", label[order[i]], total[order[i]]
    rendered = count - total["alone-failed"] - total["timeout"] - total["unrepeatable"]
    printf "\n%d of %d scenes that POV-Ray renders alone, repeatably and in time, are alike through Kalvane\n",
      total["alike"], rendered
  }' "$work/results"
