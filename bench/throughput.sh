#!/usr/bin/env bash
# Speed and memory of the whole run on a 24-hour and a 48-hour recording
# made by repeating one reference record: seconds per stage, the real-time
# factor of the run (processing, labelling and analyses) and the peak
# resident memory.
#
# Not run in CI: it needs ../shared/data beside the repository (or the folder
# named by HOLTER_SHARED).
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/benchEnv.sh"
RECORD=$SHARED/data/mitdb/100
require_data "$RECORD.hea"
ensure_bench

for hours in 24 48; do
  repeat=$((hours * 2))
  python3 "$TOOLS/wfdb2holter.py" "$RECORD" "$WORK/$hours.hol" --repeat "$repeat" >/dev/null
  "$BENCH" process "$WORK/$hours.hol" --db "$WORK/db$hours" >"$WORK/$hours.log"
  if [ "$hours" = 24 ]; then
    # The whole report: every print option, full disclosure of the whole
    # recording at 30 minutes a page.
    QT_QPA_PLATFORM=offscreen "$BENCH" report "$WORK/$hours.hol" --pdf "$WORK/report.pdf" >"$WORK/report.log"
  fi
  rm -rf "$WORK/db$hours" "$WORK/$hours.hol"
  python3 - "$hours" "$WORK/$hours.log" <<'PY'
import sys, re
hours, log = sys.argv[1], open(sys.argv[2]).read()
def num(key):
    m = re.search(r'^' + re.escape(key) + r': ([0-9.]+)', log, re.M)
    return float(m.group(1)) if m else float('nan')
rec = num('recording'); run = num('processing') + num('labelling') + num('analyses')
print('%s h (%.0f s, %s beats): create and copy %.2f s, processing %.2f s, labelling %.2f s, analyses %.2f s;'
      ' run %.2f s, %.0fx real time; processor time of the whole program %.2f s; peak resident memory %.1f MB'
      % (hours, rec, int(num('beats')), num('create and copy'), num('processing'), num('labelling'),
         num('analyses'), run, rec / run if run else 0, num('cpu'), num('peak resident memory')))
PY
done
python3 - "$WORK/report.log" <<'PY'
import sys, re
log = open(sys.argv[1]).read()
def num(key):
    m = re.search(r'^' + re.escape(key) + r': ([0-9.]+)', log, re.M)
    return float(m.group(1)) if m else float('nan')
print('report of 24 h: preparation %.2f s, export %.2f s, %d pages, PDF %.2f MB; peak resident memory of the run %.1f MB'
      % (num('preparation'), num('export'), int(num('pages')), num('pdf'), num('peak resident memory')))
PY
rm -f "$WORK/report.pdf"
