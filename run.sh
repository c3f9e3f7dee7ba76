#!/bin/sh
# Installs what is missing, builds Kalvane and dosbatch, and runs Kalvane with the arguments given;
# without arguments, renders examples/ring.pov into a fresh folder out/ and prints the image's name.
set -e
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/install-deps.sh" povray povray-includes >&2
cmake -S "$root" -B "$root/build" >/dev/null
cmake --build "$root/build" --target kalvane dosbatch -j"$(nproc)" >/dev/null
if [ $# -gt 0 ]; then
  exec "$root/build/kalvane" "$@"
fi

out="$root/out"
rm -rf "$out"
mkdir "$out"
cp "$root/examples/ring.pov" "$out/"
cd "$out"
status=0
"$root/build/kalvane" +Iring.pov +W320 +H240 </dev/null || status=$?
image=data.tga
if [ "$status" -ne 0 ] || [ ! -f "$image" ]; then
  echo "run.sh: the render failed (exit code $status); see the messages above" >&2
  exit 1
fi
echo "run.sh: the image is $out/$image"
