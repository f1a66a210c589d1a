#!/usr/bin/env bash
# The detector's output on two reference records, kept as expected files:
# each record is converted to a recording file, run through holter-bench,
# and its beat list (R time and label) and named results are compared with
# tests/data/reference/. A change to detection, clustering, labelling or the
# analyses shows here as a diff; an intended one refreshes the files in the
# same commit:
#
#   tests/bench/referenceOutputs.sh HOLTER_BENCH --refresh
#
# Skipped (exit 77) when the reference data is not beside the repository.
set -euo pipefail

BENCH=$1
MODE=${2:-check}
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
SHARED=${HOLTER_SHARED:-$ROOT/../shared}
EXPECTED=$ROOT/tests/data/reference
RECORDS=(mitdb/119 qtdb/sel100)

if [ ! -d "$SHARED/data/mitdb" ] || [ ! -d "$SHARED/data/qtdb" ]; then
  echo "referenceOutputs: no reference data under $SHARED/data; skipped"
  exit 77
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
status=0
for record in "${RECORDS[@]}"; do
  name=$(basename "$record")
  python3 "$SHARED/tools/wfdb2holter.py" "$SHARED/data/$record" "$WORK/$name.hol" --rate 250 >/dev/null
  if ! "$BENCH" process "$WORK/$name.hol" --db "$WORK/$name.db" \
      --beats-csv "$WORK/$name.beats.csv" --results "$WORK/$name.results.txt" >"$WORK/$name.log" 2>&1; then
    echo "referenceOutputs: holter-bench failed on $record:" >&2
    cat "$WORK/$name.log" >&2
    exit 1
  fi
  for kind in beats.csv results.txt; do
    if [ "$MODE" = "--refresh" ]; then
      cp "$WORK/$name.$kind" "$EXPECTED/$name.$kind"
    elif ! diff -u "$EXPECTED/$name.$kind" "$WORK/$name.$kind" >"$WORK/diff"; then
      echo "referenceOutputs: $record: $kind differs from tests/data/reference/$name.$kind:"
      head -n 60 "$WORK/diff"
      status=1
    fi
  done
done
[ "$MODE" = "--refresh" ] && echo "referenceOutputs: refreshed ${RECORDS[*]} in $EXPECTED"
exit $status
