#!/usr/bin/env bash
# A stretch without signal on every lead, spliced into the middle of each
# reference record (../shared/data, at 250 Hz): 40 s of zeros, 40 s at full
# scale, and 40 s of zeros followed by 6 s of motion artefact (as when the
# electrodes are put back), all through bench/artefact.py. Per record and
# form: the longest pause listed over the stretch, the bradycardia and
# tachycardia episodes that reach into it, the day's lowest rate (and the
# record's as it is), and the lowest and highest rate of the ten beats after
# it (bench/score_no_signal.py).
#   NO_SIGNAL_RECORDS  the records to take (default: every one)
#   NO_SIGNAL_FORMS    the spliced forms (default: zeros fullscale artefact)
#   NO_SIGNAL_HOL      a folder of the records already converted (REC.hol)
#   NO_SIGNAL_KEEP     a folder to keep the outputs in (to compare builds)
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/benchEnv.sh"
DATA=$SHARED/data
require_data "$DATA"
ensure_bench

run() {
  local src=$1 way=$2 rec hol
  rec=$(basename "$src")
  hol=$WORK/$rec.$way.hol
  cp "$WORK/$rec.hol" "$hol"
  local middle
  middle=$(python3 -c "
import os, re
d = open('$hol', 'rb').read(4096).split(b'\0', 1)[0].decode('latin-1')
ch = int(re.search(r'<channels>(\d+)</channels>', d).group(1))
rate = int(re.search(r'<samplingRate>(\d+)</samplingRate>', d).group(1))
print(int((os.path.getsize('$hol') - 4096) / ch / rate / 2))")
  case $way in
    zeros) python3 "$ROOT/bench/artefact.py" "$hol" --start "$middle" --flat 40 --seconds 0 ;;
    fullscale) python3 "$ROOT/bench/artefact.py" "$hol" --start "$middle" --flat 40 --level 127 --seconds 0 ;;
    artefact) python3 "$ROOT/bench/artefact.py" "$hol" --start "$middle" --flat 40 --seconds 6 --seed 1 ;;
  esac
  echo "$middle" >"$WORK/$rec.$way.start"
  if ! "$BENCH" process "$hol" --results "$WORK/$rec.$way.results" --rhythm-csv "$WORK/$rec.$way.rhythm.csv" \
       --events-csv "$WORK/$rec.$way.events.csv" >"$WORK/$rec.$way.log" 2>&1; then
    echo "no_signal: holter-bench process failed on $rec ($way):" >&2
    cat "$WORK/$rec.$way.log" >&2
    return 1
  fi
}
export -f run
export WORK ROOT BENCH

records=()
for hea in "$DATA"/mitdb/*.hea "$DATA"/qtdb/*.hea; do
  rec=${hea%.hea}
  if [ -n "${NO_SIGNAL_RECORDS:-}" ] && ! [[ " $NO_SIGNAL_RECORDS " == *" $(basename "$rec") "* ]]; then
    continue
  fi
  records+=("$rec")
done
for rec in "${records[@]}"; do
  if [ -n "${NO_SIGNAL_HOL:-}" ] && [ -e "$NO_SIGNAL_HOL/$(basename "$rec").hol" ]; then
    cp "$NO_SIGNAL_HOL/$(basename "$rec").hol" "$WORK/"
  else
    echo "$rec $WORK/$(basename "$rec").hol"
  fi
done | xargs -r -P "${JOBS:-3}" -n 2 bash -c 'python3 "'"$TOOLS"'/wfdb2holter.py" --rate 250 "$0" "$1" >/dev/null'
for rec in "${records[@]}"; do
  for way in plain ${NO_SIGNAL_FORMS:-zeros fullscale artefact}; do
    echo "$rec $way"
  done
done | xargs -P "${JOBS:-3}" -n 2 bash -c 'run "$0" "$1"'

args=()
for rec in "${records[@]}"; do
  args+=("$WORK/$(basename "$rec")")
done
python3 "$ROOT/bench/score_no_signal.py" "${args[@]}"
if [ -n "${NO_SIGNAL_KEEP:-}" ]; then
  mkdir -p "$NO_SIGNAL_KEEP"
  cp "$WORK"/*.results "$WORK"/*.csv "$NO_SIGNAL_KEEP/"
fi
