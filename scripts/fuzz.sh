#!/usr/bin/env bash
# Builds the fuzz targets with clang and the address and undefined-behaviour
# sanitizers into build-fuzz/, makes their seed corpora with the programs' own
# writers, and runs each target for the given time (at most FUZZ_JOBS at once,
# 3 by default), its corpus starting from its seeds and the inputs once found
# failing (fuzz/findings/<target>/). ctest runs the same checks over those inputs alone
# (tests/fuzz).
#
#   scripts/fuzz.sh [seconds per target] [target ...]
#
# Targets: every one fuzz/targets.cmake names (fuzz_heat_list, fuzz_xlsx,
# fuzz_result_sheet, ...), or those given. Logs go to build-fuzz/logs/,
# anything found to build-fuzz/findings/ (to be kept in fuzz/findings/ once
# fixed); the runs reached are printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
mapfile -t all < <(sed -n 's/^meet_add_fuzz(\(fuzz_[a-z_]*\) .*/\1/p' fuzz/targets.cmake)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
# A target whose findings folder is missing would run without the inputs
# that once broke it: refused here as ctest refuses it.
for t in "${targets[@]}"; do
  [ -d "fuzz/findings/$t" ] || { echo "fuzz/findings/$t is missing: each target keeps its findings in a folder named for it." >&2; exit 1; }
done
jobs=${FUZZ_JOBS:-3}
out=build-fuzz

san="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link $san" -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $san" \
  -DCMAKE_EXE_LINKER_FLAGS="$san" \
  -DMEET_SUBDIRS="platform/files;platform/text;platform/db;platform/workbook;platform/print;platform/serial;platform/net;platform/ui;data;common;chair;reravi;check;teamentry;tools;fuzz" >/dev/null
cmake --build "$out" -j "${FUZZ_BUILD_JOBS:-4}" --target "${targets[@]}" fuzz_seeds

# Seeds: the writers' own output, made by fuzz_seeds as ctest makes them.
seeds=$out/seeds
"$out/fuzz/fuzz_seeds" "$seeds"

mkdir -p "$out/logs" "$out/findings"
run() {
  local t=$1 corpus=$out/corpus/${1#fuzz_}
  mkdir -p "$corpus"
  cp -n "$seeds/${t#fuzz_}"/* "$corpus"/ 2>/dev/null || true
  # The inputs once found failing are read with the corpus, never written.
  nice -n 10 "$out/fuzz/$t" -max_total_time="$seconds" -print_final_stats=1 -timeout=25 \
    -artifact_prefix="$out/findings/$t-" "$corpus" "fuzz/findings/$t" >"$out/logs/$t.log" 2>&1
}
status=0
pids=()
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 5; done
  run "$t" &
  pids+=("$!")
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
for t in "${targets[@]}"; do
  # A log without the final stats (a run killed from outside) shows "?".
  runs=$(grep -a 'stat::number_of_executed_units' "$out/logs/$t.log" | awk '{print $2}' | tail -1 || true)
  echo "$t: ${runs:-?} runs"
done
if ls "$out/findings" | grep .; then
  echo "Found failing inputs in $out/findings/ (each target's log in $out/logs/ tells why). Once fixed, copy"
  echo "each to fuzz/findings/<target>/ so that ctest runs it from then on (fuzz/findings/README.md)."
  status=1
fi
exit $status
