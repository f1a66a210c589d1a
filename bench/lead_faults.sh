#!/usr/bin/env bash
# One lead failing while the others stay clean, on the reference records
# (mitdb and qtdb at 250 Hz): in the middle of each record, lead 0 or lead 1
# reads 0, full scale or 50 Hz mains hum alone for 40 s (bench/artefact.py
# --lead --fill). Prints, per record and fault, what the faulted record
# lists that the clean one does not: pauses, brady- and tachycardias, and
# the clean record's beats lost or beats added within 5 s of the fault, and
# the failed lead's ST levels read within 1 s of its steps in and out
# (bench/score_lead_faults.py).
#   LEAD_FAULT_RECORDS  records to run, as mitdb/100 qtdb/sel100 ... (default: all)
#   LEAD_FAULT_OUT      a folder that keeps every run's beats and results
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/benchEnv.sh"
require_data "$SHARED/data/mitdb"
ensure_bench

records=${LEAD_FAULT_RECORDS:-$(cd "$SHARED/data" && ls mitdb/*.hea qtdb/*.hea | sed 's/\.hea$//')}
FAULTS="clean 0:zeros 0:full 0:hum50 1:zeros 1:full 1:hum50"
SECONDS_OFF=40

run() {
  local rec=$1 fault=$2 name hol
  name=$(basename "$rec")
  hol=$WORK/$name.$fault.hol
  cp "$WORK/$name.hol" "$hol"
  if [ "$fault" != clean ]; then
    python3 "$ROOT/bench/artefact.py" "$hol" --start "$(cat "$WORK/$name.start")" --flat "$SECONDS_OFF" \
      --seconds 0 --lead "${fault%%:*}" --fill "${fault#*:}"
  fi
  if ! "$BENCH" process "$hol" --beats-csv "$WORK/$name.$fault.csv" --results "$WORK/$name.$fault.results" \
       --measures-csv "$WORK/$name.$fault.measures.csv" \
       >"$WORK/$name.$fault.log" 2>&1; then
    echo "lead_faults: holter-bench process failed on $name ($fault):" >&2
    cat "$WORK/$name.$fault.log" >&2
    return 1
  fi
}
export -f run
export WORK ROOT BENCH SECONDS_OFF

for rec in $records; do
  name=$(basename "$rec")
  python3 "$TOOLS/wfdb2holter.py" "$SHARED/data/$rec" "$WORK/$name.hol" --rate 250 >/dev/null
  # The middle of the record, on a whole second.
  python3 -c "
import re, os
head = open('$WORK/$name.hol', 'rb').read(4096).split(b'\0', 1)[0].decode('latin-1')
ch = int(re.search(r'<channels>(\d+)</channels>', head).group(1))
rate = int(re.search(r'<samplingRate>(\d+)</samplingRate>', head).group(1))
print(int((os.path.getsize('$WORK/$name.hol') - 4096) / ch / rate / 2))" >"$WORK/$name.start"
  for fault in $FAULTS; do
    echo "$rec $fault"
  done
done | xargs -P "${JOBS:-3}" -n 2 bash -c 'run "$0" "$1"'

args=()
for rec in $records; do
  name=$(basename "$rec")
  args+=("$name" "$(cat "$WORK/$name.start")")
done
python3 "$ROOT/bench/score_lead_faults.py" "$WORK" "$SECONDS_OFF" "$FAULTS" "${args[@]}"
if [ -n "${LEAD_FAULT_OUT:-}" ]; then
  mkdir -p "$LEAD_FAULT_OUT"
  cp "$WORK"/*.csv "$WORK"/*.results "$LEAD_FAULT_OUT"
fi
