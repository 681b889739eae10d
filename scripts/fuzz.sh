#!/usr/bin/env bash
# Builds the fuzz targets with clang and the address and undefined-behaviour
# sanitizers into build-fuzz/, makes their seed corpora with the programs' own
# writers, and runs each target for the given time (at most FUZZ_JOBS at once,
# 3 by default). Not part of the normal build or of ctest.
#
#   scripts/fuzz.sh [seconds per target] [target ...]
#
# Targets: fuzz_heat_list fuzz_entry_files fuzz_gbk fuzz_val fuzz_xlsx
# fuzz_xls_output fuzz_number_text, and the stations' readers: fuzz_sms_frames
# fuzz_result_sheet fuzz_checkin_list fuzz_lane_timing fuzz_entry_options
# fuzz_field_sheet. Logs go to build-fuzz/logs/, anything found to
# build-fuzz/findings/; the runs reached are printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
all=(fuzz_heat_list fuzz_entry_files fuzz_gbk fuzz_val fuzz_xlsx fuzz_xls_output fuzz_number_text
  fuzz_sms_frames fuzz_result_sheet fuzz_checkin_list fuzz_lane_timing fuzz_entry_options fuzz_field_sheet)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
jobs=${FUZZ_JOBS:-3}
out=build-fuzz

san="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link $san" -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $san" \
  -DCMAKE_EXE_LINKER_FLAGS="$san" \
  -DMEET_SUBDIRS="platform/text;platform/db;platform/workbook;platform/print;platform/serial;platform/net;platform/ui;data;common;chair;reravi;check;teamentry;tools;fuzz" >/dev/null
cmake --build "$out" -j "${FUZZ_BUILD_JOBS:-4}" --target "${targets[@]}" fuzz_seeds

# Seeds: the writers' own output; .xls files written by python3-xlwt and read
# by the helper give the pipe output (the first byte says "a clean exit").
seeds=$out/seeds
rm -rf "$seeds"
"$out/fuzz/fuzz_seeds" "$seeds"
mkdir -p "$seeds/xls_output"
xls=$(mktemp -d)
trap 'rm -rf "$xls"' EXIT
/usr/bin/python3 - "$xls" <<'PY'
import sys, datetime, xlwt
d = sys.argv[1]
book = xlwt.Workbook(encoding="utf-8")
s = book.add_sheet("报名表")
for r, row in enumerate([("序", "姓名", "性别", "单位"), (1, "张三", "男", "一中"), (2, "李四", "女", "二中")]):
    for c, v in enumerate(row):
        s.write(r, c, v)
s.write(5, 27, 12.5)
s.write(6, 1, datetime.date(2026, 5, 1), xlwt.easyxf(num_format_str="YYYY-MM-DD"))
book.add_sheet("Sheet2").write(0, 0, "001")
book.save(d + "/book.xls")
open(d + "/nobook.xls", "wb").write(open(d + "/book.xls", "rb").read()[:600])
# A field result sheet: the heat table's field names, then two heats.
field = xlwt.Workbook(encoding="utf-8")
s = field.add_sheet("100米男甲决赛")
names = ["小组序号", "项目码", "组码", "属性"] + [k + str(n) for k in ("姓名", "成绩", "单位", "编码", "名次") for n in range(1, 9)]
for c, v in enumerate(names):
    s.write(0, c, v)
for r in (1, 2):
    row = [str(r), "100米", "男甲", "决赛"] + ["张%d" % n for n in range(1, 9)] + [12.5 + n for n in range(8)] \
        + ["一中"] * 8 + ["0%d" % n for n in range(1, 9)] + [n for n in range(1, 9)]
    for c, v in enumerate(row):
        s.write(r, c, v)
field.save(d + "/field.xls")
PY
for f in book nobook; do
  { printf '\0'; /usr/bin/python3 -I platform/workbook/meet_xls_reader.py "$xls/$f.xls"; } > "$seeds/xls_output/$f"
done
# The field sheet target: an odd first byte for the helper's output, the
# catalogue taking the sheet's event and group.
{ printf '\7'; /usr/bin/python3 -I platform/workbook/meet_xls_reader.py "$xls/field.xls"; } > "$seeds/field_sheet/field_xls"

mkdir -p "$out/logs" "$out/findings"
run() {
  local t=$1 corpus=$out/corpus/${1#fuzz_}
  mkdir -p "$corpus"
  cp -n "$seeds/${t#fuzz_}"/* "$corpus"/ 2>/dev/null || true
  nice -n 10 "$out/fuzz/$t" -max_total_time="$seconds" -print_final_stats=1 -timeout=25 \
    -artifact_prefix="$out/findings/$t-" "$corpus" >"$out/logs/$t.log" 2>&1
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
ls "$out/findings" | grep . && status=1
exit $status
