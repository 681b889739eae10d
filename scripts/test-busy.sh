#!/usr/bin/env bash
# Runs the tests of build/ on a busy machine: a busy loop on every core
# (BUSY_LOOPS of them, nproc unless set) for as long as ctest runs. A test
# that passes on a quiet machine and fails here waits on time where it should
# wait on what the program does.
#
#   bash scripts/test-busy.sh                                  # every test
#   bash scripts/test-busy.sh -R 'serial' --repeat until-fail:20
#
# Arguments go to ctest after its defaults (--output-on-failure -j nproc), so
# a -j of your own wins. Build first (scripts/build.sh or scripts/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ ! -f build/CTestTestfile.cmake ]]; then
  echo "build/ holds no tests: run bash scripts/build.sh first" >&2
  exit 2
fi

loops=${BUSY_LOOPS:-$(nproc)}
pids=()
ctest_pid=
# The load goes with the script however it ends; a signal stops ctest too.
stop_load() {
  if [[ -n $ctest_pid ]]; then kill -INT -- "-$ctest_pid" 2>/dev/null || true; wait "$ctest_pid" 2>/dev/null || true; fi
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop_load EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

for ((i = 0; i < loops; ++i)); do
  bash -c 'while :; do :; done' &
  pids+=("$!")
done
echo "test-busy: $loops busy loops running (load on every core)" >&2

# In a process group of its own, in the background, so that a signal to this
# script is handled at once and passed on to ctest and the tests it runs.
set -m
ctest --test-dir build --output-on-failure -j "$(nproc)" "$@" &
ctest_pid=$!
set +m
status=0
wait "$ctest_pid" || status=$?
ctest_pid=
exit "$status"
