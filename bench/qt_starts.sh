#!/usr/bin/env bash
# The QT of the fifty QT database records (../shared/data/qtdb) read three
# ways: as they are; with 8 s of motion artefact over the recording's start
# (the electrodes settling); and with every lead off for 40 s, then 6 s of
# artefact, ending 10 s before the first marked beat (a cable pulled and put
# back). The artefact comes from bench/artefact.py's own seeded generator,
# the same in every record. Per record: the marked beats with a QT and the
# mean difference from the marks each way, then both halves of
# bench/qtdb_halves.txt (bench/score_qt_starts.py).
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/benchEnv.sh"
QTDB=$SHARED/data/qtdb
require_data "$QTDB"
ensure_bench

run() {
  local rec=$1 way=$2 hol=$WORK/$1.$2.hol
  cp "$WORK/$rec.hol" "$hol"
  case $way in
    artefact) python3 "$ROOT/bench/artefact.py" "$hol" --start 0 --seconds 8 --seed 1 ;;
    leadoff)
      local first
      first=$(python3 -c "
import sys; sys.path.insert(0, '$ROOT/bench')
from score_delineation import read_annotations, references, RATE
print(min(r['r'] for r in references(read_annotations('$QTDB/$rec.q1c'))) / RATE)")
      python3 "$ROOT/bench/artefact.py" "$hol" --start "$(python3 -c "print(max(0.0, $first - 56))")" \
        --flat 40 --seconds 6 --seed 1 ;;
  esac
  if ! "$BENCH" process "$hol" --measures-csv "$WORK/$rec.$way.measures.csv" \
       --qt-csv "$WORK/$rec.$way.qt.csv" >"$WORK/$rec.$way.log" 2>&1; then
    echo "qt_starts: holter-bench process failed on $rec ($way):" >&2
    cat "$WORK/$rec.$way.log" >&2
    return 1
  fi
}
export -f run
export WORK ROOT QTDB BENCH

args=()
for q1c in "$QTDB"/*.q1c; do
  rec=$(basename "$q1c" .q1c)
  python3 "$TOOLS/wfdb2holter.py" "$QTDB/$rec" "$WORK/$rec.hol" >/dev/null
  for way in plain artefact leadoff; do
    echo "$rec $way"
  done
done | xargs -P "${JOBS:-3}" -n 2 bash -c 'run "$0" "$1"'

for q1c in "$QTDB"/*.q1c; do
  rec=$(basename "$q1c" .q1c)
  args+=("$q1c")
  for way in plain artefact leadoff; do
    args+=("$WORK/$rec.$way.measures.csv" "$WORK/$rec.$way.qt.csv")
  done
done
python3 "$ROOT/bench/score_qt_starts.py" "${args[@]}"
