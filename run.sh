#!/bin/sh
# Builds Kalvane and dosbatch and runs Kalvane with the arguments given.
set -e
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/install-deps.sh" povray >&2
cmake -S "$root" -B "$root/build" -DKALVANE_TESTS=OFF >/dev/null
cmake --build "$root/build" -j"$(nproc)" >/dev/null
exec "$root/build/kalvane" "$@"
