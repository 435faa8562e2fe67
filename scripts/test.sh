#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: the normal build, the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, and a bounded run of the fuzzers; between them, the Debian
# packages built from the normal build and checked.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

# CI builds treat warnings as errors.
scripts/setup.sh -DCARROM_WERROR=ON
(cd build && ctest -j"$jobs" --output-on-failure --timeout 900)

echo "== packages"
scripts/check-package.sh build

echo "== sanitizers"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCARROM_SANITIZE=ON -DCARROM_BENCH=OFF -DCARROM_WERROR=ON
cmake --build build-asan -j"$jobs"
# The window test drives the system's GL libraries, which leak a little on their own: it runs in the normal build.
# The two-process online games run on the wall clock with the pointer driven in real time; slowed two to three
# times by the sanitizers and run beside the rest, their shots and waits no longer fit the clock they are written
# for. They run in the normal build; the sanitizers still see every online call through the one-game online tests.
(cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest -j"$jobs" --output-on-failure --timeout 1800 -LE "window|online")

if [ -x fuzz/run.sh ]; then
  echo "== fuzzing"
  fuzz/run.sh "${FUZZ_SECONDS:-60}"
fi
