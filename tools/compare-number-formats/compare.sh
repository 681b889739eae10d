#!/bin/bash
# Makes a workbook of many number formats times many values, has Gnumeric
# (and LibreOffice, when installed) convert it to text as displayed, reads
# it as the import does and compares. Outside CI; run from a built tree:
#   tools/compare-number-formats/compare.sh build [seed]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
seed=${2:-63}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$here/make_workbook.py" "$work/formats.xlsx" "$work/cases.tsv" "$seed"
ssconvert --export-type=Gnumeric_stf:stf_assistant -O "format=preserve separator=$(printf '\x1f') quoting-mode=never" \
  "$work/formats.xlsx" "$work/gnumeric.txt" 2>/dev/null
"$build/tools/compare-number-formats/read_number_cells" "$work/formats.xlsx" > "$work/ours.tsv"
lo=()
if command -v soffice > /dev/null; then
  SMALL_ONLY=1 /usr/bin/python3 "$here/make_workbook.py" "$work/lo.xlsx" "$work/lo-cases.tsv" "$seed" > /dev/null
  # Text as shown (token 9 true), UTF-8, comma separated. The first start
  # only makes the profile.
  for try in 1 2; do
    (cd "$work" && timeout -s KILL 300 soffice --headless -env:UserInstallation=file://$work/lo \
      --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true' lo.xlsx > /dev/null 2>&1) || true
    [ -f "$work/lo.csv" ] && break
  done
  [ -f "$work/lo.csv" ] && lo=("$work/lo.csv" "$work/lo-cases.tsv")
fi
/usr/bin/python3 "$here/compare.py" "$work/cases.tsv" "$work/ours.tsv" "$work/gnumeric.txt" "${lo[@]}" ${SHOWN:-8}
