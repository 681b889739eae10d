#!/usr/bin/env bash
# Runs one test program of the ThreadSanitizer build (scripts/tsan.sh) and
# judges its reports: ctest runs every test through this (scripts/tsan.cmake).
# ThreadSanitizer writes the reports of the program, and of every program it
# starts, into a folder of this run's own instead of failing the program;
# the test then fails on any report that is not one of Qt's own
# (scripts/tsan-reports.py says which those are, and why), with each shown.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
# --preload=<library>: tests/tsan/plain_fork.c, preloaded into the test and
# every program it starts. Missing only while the tests are being built (when
# ctest's discovery lists them); scripts/tsan.sh builds it first.
preload=
case "${1:-}" in
  --preload=*) preload="$(realpath -m "${1#--preload=}")"; shift ;;
esac
if [ -n "$preload" ] && [ -e "$preload" ]; then
  export LD_PRELOAD="$preload${LD_PRELOAD:+:$LD_PRELOAD}"
fi
logs="$(mktemp -d "${TMPDIR:-/tmp}/tsan-run.XXXXXX")"
trap 'rm -rf "$logs"' EXIT
# The longest history ThreadSanitizer keeps: a report whose earlier access
# it cannot give is judged ours, for nobody can tell whose it was.
TSAN_OPTIONS="history_size=7:${TSAN_OPTIONS:+$TSAN_OPTIONS:}exitcode=0:log_path=$logs/report" "$@"
status=$?
# TSAN_KEEP=<folder> keeps every report, Qt's too, to read them all.
if [ -n "${TSAN_KEEP:-}" ]; then
  mkdir -p "$TSAN_KEEP" && cp "$logs"/* "$TSAN_KEEP"/ 2>/dev/null || true
fi
if ! python3 "$here/tsan-reports.py" "$logs" && [ "$status" -eq 0 ]; then
  status=66
fi
exit "$status"
