#!/usr/bin/env bash
# One lead failing while the other stays clean, on the reference records
# (mitdb and qtdb at 250 Hz): lead 0 or lead 1 reads 0, full scale (+127),
# the recorder's no-signal value (-128) or 50 Hz mains hum alone
# (bench/artefact.py --lead --fill) for 1, 1.5, 2, 3 or 40 s,
# from the middle of the record and from its first sample. Every run is
# compared with the same record clean (bench/score_lead_faults.py,
# bench/fault_compare.py): the pauses, brady- and tachycardias it lists that
# the clean one lacks, the day's lowest and highest rate where beyond the
# clean ones, the clean beats lost anywhere and the beats added within 5 s
# of the fault, and the failed lead's ST levels read within 1 s of its steps
# in and out; a line per record and fault, then a table per length, place,
# fill and lead.
#   LEAD_FAULT_RECORDS  records, as mitdb/100 qtdb/sel100 or 100 sel100 (default: all)
#   LEAD_FAULT_LEADS    the failing lead (default: 0 1)
#   LEAD_FAULT_FILLS    zeros full nosignal hum50 hum60 (default: zeros full nosignal hum50)
#   LEAD_FAULT_LENGTHS  seconds (default: 1 1.5 2 3 40)
#   LEAD_FAULT_PLACES   mid start (default: both)
#   LEAD_FAULT_HOL      a folder of converted records (REC.hol): taken from it,
#                       and the ones it lacks left in it
#   LEAD_FAULT_OUT      a folder that keeps every run's beats and results and
#                       the manifest (the scorer runs again on OUT/runs.txt)
#   JOBS                runs at a time (default: 3)
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/benchEnv.sh"
require_data "$SHARED/data/mitdb"
ensure_bench
. "$ROOT/bench/faultRuns.sh"
export FAULT_SCRIPT=lead_faults FAULT_OUTPUTS=measures

fault_prepare lead_faults "${LEAD_FAULT_RECORDS:-}" "${LEAD_FAULT_HOL:-}"

leads=${LEAD_FAULT_LEADS:-0 1}
fills=${LEAD_FAULT_FILLS:-zeros full nosignal hum50}
lengths=${LEAD_FAULT_LENGTHS:-1 1.5 2 3 40}
places=${LEAD_FAULT_PLACES:-mid start}
: >"$WORK/jobs.txt"
: >"$WORK/runs.txt"
for rec in "${records[@]}"; do
  name=$(basename "$rec")
  echo "$name clean" >>"$WORK/jobs.txt"
  for place in $places; do
    start=$(fault_start lead_faults "$name" "$place")
    for length in $lengths; do
      for lead in $leads; do
        for fill in $fills; do
          tag=$length.$place.$lead.$fill
          case $fill in
            nosignal) written="--fill zeros --level -128" ;;
            *) written="--fill $fill" ;;
          esac
          echo "$name $tag --start $start --flat $length --seconds 0 --lead $lead $written" >>"$WORK/jobs.txt"
          echo "$name $tag $length $place $fill $lead $start $length" >>"$WORK/runs.txt"
        done
      done
    done
  done
done
fault_runs "$WORK/jobs.txt"

status=0
python3 "$ROOT/bench/score_lead_faults.py" "$WORK/runs.txt" || status=$?
if [ -n "${LEAD_FAULT_OUT:-}" ]; then
  mkdir -p "$LEAD_FAULT_OUT"
  cp "$WORK"/runs.txt "$WORK"/*.csv "$WORK"/*.results "$LEAD_FAULT_OUT"
  cp "$WORK"/*.failed "$LEAD_FAULT_OUT/" 2>/dev/null || true
fi
exit $status
