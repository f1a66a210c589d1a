#!/usr/bin/env bash
# The QT database records (../shared/data/qtdb): each is converted to a
# recording file and run through holter-bench. Prints the wave boundaries
# that lead 0 delineates against the first cardiologist's marks
# (bench/score_delineation.py), QRS detection on every record with reference
# beats (.atr), scored over the whole record since a slow rhythm is learnt
# from its start (bench/score_qrs_halves.py), and the QT of each marked beat
# and the report's QTc of each record against the marks, both ways
# (bench/score_qt.py); each for all the records, then for the two halves of
# bench/qtdb_halves.txt. Run by bench/accuracy.sh; alone, it needs only
# the QT database records.
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/benchEnv.sh"
QTDB=$SHARED/data/qtdb
require_data "$QTDB"
ensure_bench

pairs=()
qts=()
scores=()
for q1c in "$QTDB"/*.q1c; do
  rec=$(basename "$q1c" .q1c)
  python3 "$TOOLS/wfdb2holter.py" "$QTDB/$rec" "$WORK/qt-$rec.hol" >/dev/null
  if ! "$BENCH" delineate "$WORK/qt-$rec.hol" --marks-csv "$WORK/qt-$rec.csv" >"$WORK/qt-$rec.log" 2>&1; then
    echo "accuracy: holter-bench delineate failed on $rec:" >&2
    cat "$WORK/qt-$rec.log" >&2
    exit 1
  fi
  if ! "$BENCH" process "$WORK/qt-$rec.hol" --measures-csv "$WORK/qt-$rec.measures.csv" \
       --qt-csv "$WORK/qt-$rec.qt.csv" --beats-csv "$WORK/qt-$rec.beats.csv" >"$WORK/qt-$rec.plog" 2>&1; then
    echo "accuracy: holter-bench process failed on $rec:" >&2
    cat "$WORK/qt-$rec.plog" >&2
    exit 1
  fi
  if [ -e "$QTDB/$rec.atr" ]; then
    python3 "$TOOLS/score_beats.py" "$QTDB/$rec.atr" "$WORK/qt-$rec.beats.csv" --fs 250 --skip 0 \
      >"$WORK/qt-$rec.score"
    scores+=("$rec" "$WORK/qt-$rec.score")
  fi
  pairs+=("$q1c" "$WORK/qt-$rec.csv")
  qts+=("$q1c" "$WORK/qt-$rec.measures.csv" "$WORK/qt-$rec.qt.csv")
done
echo "Wave boundaries of lead 0 on the QT database records ($((${#pairs[@]} / 2)) records), against the first cardiologist:"
python3 "$ROOT/bench/score_delineation.py" "${pairs[@]}"
echo
echo "QRS detection on the QT database records with reference beats ($((${#scores[@]} / 2)) records), whole records:"
python3 "$ROOT/bench/score_qrs_halves.py" "${scores[@]}"
echo
echo "QT of each marked beat (marked QRS onset to T end) against the system's (longest over the leads), ms:"
python3 "$ROOT/bench/score_qt.py" "${qts[@]}"
