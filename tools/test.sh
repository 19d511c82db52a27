#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds Quenvar with its tests, benchmarks and
# fuzz targets, runs the whole test suite, then runs each fuzz target briefly.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/tools/deps.sh"
export QT_QPA_PLATFORM=offscreen
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUENVAR_BUILD_TESTS=ON -DQUENVAR_BUILD_BENCH=ON
cmake --build "$here/build" -j "$(nproc)"
# Every fresh install root the tests make writes a few hundred tables, each
# synced to disk; the tests need no durability, so syncs are skipped.
eatmydata ctest --test-dir "$here/build" --output-on-failure -j "$(nproc)"
# The table benchmarks at their smallest size, as a smoke run: no timing is checked.
if [ -x "$here/build/bench/quenvar_bench" ]; then
  "$here/build/bench/quenvar_bench" --benchmark_filter='^BM_[A-Za-z]+/3$|^BM_SynthNational' \
    --benchmark_min_time=0.01
fi
if [ -x "$here/tools/run-fuzz.sh" ]; then
  QUENVAR_FUZZ_SECONDS="${QUENVAR_FUZZ_SECONDS:-30}" bash "$here/tools/run-fuzz.sh"
fi
