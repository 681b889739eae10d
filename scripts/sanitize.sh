#!/usr/bin/env bash
# Installs what is needed, builds the tests and the programs they run with
# the address and undefined-behaviour sanitizers into build-sanitize/, and
# runs every test. A test fails on any memory fault, leak or undefined behaviour the
# sanitizers report. Not part of CI: the build is large and the tests run a
# few times slower.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
out=build-sanitize
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# -O1 and line tables only: readable stacks, and a build much faster than -O2 -g.
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DCMAKE_PROJECT_INCLUDE="$PWD/scripts/sanitize.cmake" \
  -DMEET_SUBDIRS="platform/files;platform/text;platform/db;platform/workbook;platform/print;platform/serial;platform/net;platform/ui;data;common;chair;reravi;check;teamentry;tools;tests"
# Only what ctest runs (tests/CMakeLists.txt, meet_tests): the test
# executables and what they start, the stations' programs among them (one
# test ends each by SIGTERM).
cmake --build "$out" -j "${SANITIZE_BUILD_JOBS:-$(nproc)}" --target meet_tests

# Leaks are checked at every test program's exit; the suppressions name only
# system libraries that keep their allocations for the life of the process.
export ASAN_OPTIONS="detect_leaks=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Every test runs, the "...InMoments" ones too: they hand the sanitizers the
# largest inputs of the suite. Bounds on time and ratios of times are not
# checked in this build (tests/support/time_bounds.h); the seeded checks get
# a longer limit (scripts/sanitize.cmake).
ctest --test-dir "$out" --output-on-failure -j "${SANITIZE_TEST_JOBS:-$(nproc)}"
