#!/usr/bin/env bash
# A stretch without signal on every lead, written into each reference record
# (../shared/data, at 250 Hz) through bench/artefact.py: zeros, full scale
# (+127) or the recorder's no-signal value (-128, the other rail) for 1, 1.5,
# 2, 3 or 40 s, and 40 s of zeros followed by 6 s of motion
# artefact (as when the electrodes are put back), each from the middle of
# the record and from its first sample. Every run is compared with the same
# record clean (bench/score_no_signal.py, bench/fault_compare.py): the
# pauses, brady- and tachycardias it lists that the clean one lacks, the
# day's lowest and highest rate where beyond the clean ones, the clean beats
# lost outside the stretch and the beats added within 5 s of it; a line per
# record and form, then a table per length, place and form.
#   NO_SIGNAL_RECORDS  the records, as 100 sel100 or mitdb/100 (default: every one)
#   NO_SIGNAL_FORMS    zeros fullscale nosignal artefact (default: all four)
#   NO_SIGNAL_LENGTHS  seconds of a flat form (default: 1 1.5 2 3 40;
#                      the artefact form is always 40 s and 6 s)
#   NO_SIGNAL_PLACES   mid start (default: both)
#   NO_SIGNAL_HOL      a folder of converted records (REC.hol): taken from it,
#                      and the ones it lacks left in it
#   NO_SIGNAL_KEEP     a folder to keep the outputs and the manifest in (the
#                      scorer runs again on KEEP/runs.txt)
#   JOBS               runs at a time (default: 3)
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/benchEnv.sh"
require_data "$SHARED/data"
ensure_bench
. "$ROOT/bench/faultRuns.sh"
export FAULT_SCRIPT=no_signal FAULT_OUTPUTS=rhythm

fault_prepare no_signal "${NO_SIGNAL_RECORDS:-}" "${NO_SIGNAL_HOL:-}"

forms=${NO_SIGNAL_FORMS:-zeros fullscale nosignal artefact}
lengths=${NO_SIGNAL_LENGTHS:-1 1.5 2 3 40}
places=${NO_SIGNAL_PLACES:-mid start}
: >"$WORK/jobs.txt"
: >"$WORK/runs.txt"
for rec in "${records[@]}"; do
  name=$(basename "$rec")
  echo "$name clean" >>"$WORK/jobs.txt"
  for place in $places; do
    start=$(fault_start no_signal "$name" "$place")
    for form in $forms; do
      case $form in
        zeros) level=0 ;;
        fullscale) level=127 ;;
        nosignal) level=-128 ;;
        artefact) ;;
        *) echo "no_signal: unknown form '$form' (zeros, fullscale, nosignal, artefact)" >&2; exit 1 ;;
      esac
      if [ "$form" = artefact ]; then
        tag=40.$place.artefact
        echo "$name $tag --start $start --flat 40 --seconds 6 --seed 1" >>"$WORK/jobs.txt"
        echo "$name $tag 40 $place artefact all $start 46" >>"$WORK/runs.txt"
        continue
      fi
      for length in $lengths; do
        tag=$length.$place.$form
        echo "$name $tag --start $start --flat $length --level $level --seconds 0" >>"$WORK/jobs.txt"
        echo "$name $tag $length $place $form all $start $length" >>"$WORK/runs.txt"
      done
    done
  done
done
fault_runs "$WORK/jobs.txt"

status=0
python3 "$ROOT/bench/score_no_signal.py" "$WORK/runs.txt" || status=$?
if [ -n "${NO_SIGNAL_KEEP:-}" ]; then
  mkdir -p "$NO_SIGNAL_KEEP"
  cp "$WORK"/runs.txt "$WORK"/*.results "$WORK"/*.csv "$NO_SIGNAL_KEEP/"
  cp "$WORK"/*.failed "$NO_SIGNAL_KEEP/" 2>/dev/null || true
fi
exit $status
