#!/usr/bin/env bash
# Real pauses on a quiet recording (bench/quiet_pauses.py): on every
# reference record with normal beats 1.0-1.6 s apart, at 250 Hz, a sinus
# arrest of 2 s or more made every minute of the record's own diastole, then
# its diastole scaled toward its level keeping 30 % and 20 % of it, and with
# the baseline wander kept whole and the noise at 10 % and 0 %; "clean"
# keeps the arrests as made. Each is processed with `holter-bench process`;
# printed per record and form: the pauses made and listed, the bradycardias
# and the day's lowest rate, then a table per form.
#   QUIET_RECORDS  the records, as 101 sel123 or mitdb/101 (default: every one
#                  with at least five such arrests)
#   QUIET_FORMS    forms (default: clean scale30 scale20 wander10 wander0)
#   JOBS           runs at a time (default: 3)
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/benchEnv.sh"
require_data "$SHARED/data"
ensure_bench
. "$ROOT/bench/faultRuns.sh"
export TOOLS
DEFAULT="101 106 114 203 210 sel114 sel123 sel14172 sel16539 sel16786 sel16795 sel221 sel231 sel307 sel808 sel811
sel847 sel871 sel873 sel883 sele0104 sele0107 sele0110 sele0112 sele0116 sele0133 sele0166"
fault_prepare quiet_pauses "${QUIET_RECORDS:-$(echo $DEFAULT)}" ""

one() {
  local rec=$1 form=$2 name fs
  name=$(basename "$rec")
  fs=$(awk 'NR == 1 { split($3, f, "/"); print f[1] }' "$SHARED/data/$rec.hea")
  local base=$WORK/$name.$form
  python3 "$ROOT/bench/quiet_pauses.py" write "$WORK/$name.hol" "$SHARED/data/$rec.atr" "$fs" "$form" \
    "$base.hol" "$base.pauses"
  "$BENCH" process "$base.hol" --results "$base.results" --events-csv "$base.events.csv" >"$base.log" 2>&1 \
    || echo "quiet_pauses: $name $form failed" >&2
  rm -f "$base.hol"
}
export -f one
forms=${QUIET_FORMS:-clean scale30 scale20 wander10 wander0}
: >"$WORK/jobs.txt"
: >"$WORK/runs.txt"
for rec in "${records[@]}"; do
  name=$(basename "$rec")
  for form in $forms; do
    echo "$rec $form" >>"$WORK/jobs.txt"
    echo "$name $form $WORK/$name.$form $WORK/$name.$form.pauses" >>"$WORK/runs.txt"
  done
done
xargs -r -P "$JOBS" -L 1 bash -c 'one "$@"' _ <"$WORK/jobs.txt"
python3 "$ROOT/bench/quiet_pauses.py" score "$WORK/runs.txt"
