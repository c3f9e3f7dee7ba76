#!/bin/sh
# Builds Kalvane and dosbatch and runs every test, then all of it again with the sanitizers.
set -e
cd "$(dirname "$0")"
# groff-base: the install test reads the manual pages through man's formatter.
scripts/install-deps.sh povray povray-includes groff-base
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVANE_TESTS=ON >/dev/null
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"

# AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer. The programs that the tests start
# are of the same build, so they run sanitized too. An AddressSanitizer report of any process fails the
# run, even where a test did not look at the exit code; GCC's UndefinedBehaviorSanitizer reports on
# standard error, and its exit code 86 (none of the programs' own) fails the test that ran the process.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVANE_TESTS=ON -DKALVANE_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$(nproc)"
reports="$PWD/build-asan/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
status=0
ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:exitcode=86:log_path=$reports/asan" \
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=86:log_path=$reports/ubsan" \
  ctest --test-dir build-asan --output-on-failure -j"$(nproc)" || status=$?
if [ -n "$(ls "$reports")" ]; then
  cat "$reports"/*
  echo "sanitizer reports above" >&2
  exit 1
fi
exit "$status"
