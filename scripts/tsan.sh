#!/usr/bin/env bash
# Builds the tests and the programs they run with ThreadSanitizer into
# build-tsan/ and runs every test through ctest, each in a process of its
# own. A test fails on any ThreadSanitizer report but those Qt gives between
# its own threads inside its own libraries (scripts/tsan-reports.py says
# which and why); tests/tsan holds a planted race that must fail and a
# program of Qt alone that must pass. Not part of CI: the build is large and
# the tests run many times slower.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
out=build-tsan
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# -O1 with full debug lines: the reports name the lines of both accesses.
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" \
  -DCMAKE_PROJECT_INCLUDE="$PWD/scripts/tsan.cmake" \
  -DMEET_SUBDIRS="platform/files;platform/text;platform/db;platform/workbook;platform/print;platform/serial;platform/net;platform/ui;data;common;chair;reravi;check;teamentry;tools;tests"
cmake --build "$out" -j "${TSAN_BUILD_JOBS:-$(nproc)}" --target meet_tests
ctest --test-dir "$out" --output-on-failure -j "${TSAN_TEST_JOBS:-$(nproc)}" "$@"
