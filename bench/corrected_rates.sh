#!/usr/bin/env bash
# The heart rate once the false beats are deleted, as a technician deletes
# them: one annotated WFDB record is converted (resampled to 250 Hz when it
# has another rate), processed and analysed by holter-bench, every detected
# beat with no reference beat within 150 ms is deleted and the results are
# computed again. Prints the system's rates before and after beside the
# reference beats' own (bench/rhythm_figures.py: a half minute's rate is 60 /
# the mean of the reference intervals ending in it).
#
#   bench/corrected_rates.sh RECORD    (a record path without extension,
#                                       e.g. ../shared/data/mitdb/105)
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 RECORD" >&2
  exit 2
fi
. "$(dirname "${BASH_SOURCE[0]}")/benchEnv.sh"
REC=$1
require_data "$REC.atr"
ensure_bench

fs=$(awk 'NR == 1 { split($3, f, "/"); print f[1]; exit }' "$REC.hea")
rate=()
if [ "$fs" != 250 ]; then
  rate=(--rate 250)
fi
python3 "$TOOLS/wfdb2holter.py" "$REC" "$WORK/rec.hol" "${rate[@]}" >/dev/null
python3 - "$TOOLS" "$REC.atr" "$fs" >"$WORK/reference.txt" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from score_beats import read_atr
for sample, _ in read_atr(sys.argv[2]):
    print('%.4f' % (sample / float(sys.argv[3])))
PY
"$BENCH" process "$WORK/rec.hol" --delete-unmatched "$WORK/reference.txt" --undelete >"$WORK/rec.log"
grep -E '^(rates|figures|whole pass|deleted|readable)' "$WORK/rec.log"
readable=$(sed -n 's/^readable: \([0-9.]*\) s$/\1/p' "$WORK/rec.log")
python3 - "$TOOLS" "$ROOT/bench" "$REC.atr" "$fs" "$readable" <<'PY'
import sys
tools, bench, atr, fs, readable = sys.argv[1:6]
sys.argv = [sys.argv[0], tools]
sys.path.insert(0, bench)
from rhythm_figures import reference
f = reference(atr, float(fs), float(readable))
print('rates of the reference beats: average %.1f, lowest %.1f, highest %.1f bpm; tachycardias %d, bradycardias %d; '
      'RMSSD %.1f ms, SDNN %.1f ms' % (f['avg'], f['min'], f['max'], f['tachy'], f['brady'], f['rmssd'], f['sdnn']))
PY
