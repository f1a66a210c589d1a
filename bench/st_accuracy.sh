#!/usr/bin/env bash
# ST levels scored on the reference records: on the QT database records the
# system's level of each marked beat against the level at the first
# cardiologist's marks (60 ms after J, over the 20 ms before the QRS onset);
# on the MIT-BIH records the minutes with ST events that the system's level
# gives against those the same reading at the system's own boundaries gives.
# Called by bench/accuracy.sh; runs alone as well.
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/benchEnv.sh"

measure() { # recording file, measures file
  if ! "$BENCH" process "$1" --measures-csv "$2" >"$2.log" 2>&1; then
    echo "st_accuracy: holter-bench failed on $1:" >&2
    cat "$2.log" >&2
    exit 1
  fi
}

QTDB=$SHARED/data/qtdb
MITDB=$SHARED/data/mitdb
require_data "$QTDB"
ensure_bench

triples=()
for q1c in "$QTDB"/*.q1c; do
  rec=$(basename "$q1c" .q1c)
  python3 "$TOOLS/wfdb2holter.py" "$QTDB/$rec" "$WORK/$rec.hol" >/dev/null
  measure "$WORK/$rec.hol" "$WORK/$rec.csv"
  triples+=("$WORK/$rec.hol" "$q1c" "$WORK/$rec.csv")
done
echo "ST level on the QT database records ($((${#triples[@]} / 3)) records), system minus the marks, mm:"
python3 "$ROOT/bench/score_st.py" qt "${triples[@]}"

if [ -d "$MITDB" ]; then
  pairs=()
  for hea in "$MITDB"/*.hea; do
    rec=$(basename "$hea" .hea)
    python3 "$TOOLS/wfdb2holter.py" "$MITDB/$rec" "$WORK/$rec.hol" >/dev/null
    measure "$WORK/$rec.hol" "$WORK/$rec.csv"
    pairs+=("$WORK/$rec.hol" "$WORK/$rec.csv")
  done
  echo
  echo "ST event minutes on the MIT-BIH records ($((${#pairs[@]} / 2)) records), limits 1 mm:"
  python3 "$ROOT/bench/score_st.py" events "${pairs[@]}"
fi
