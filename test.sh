#!/bin/sh
# Builds Kalvane and dosbatch and runs every test.
set -e
cd "$(dirname "$0")"
scripts/install-deps.sh povray
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVANE_TESTS=ON >/dev/null
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
