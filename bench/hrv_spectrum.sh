#!/usr/bin/env bash
# HRV frequency domain on the annotated reference records: LF, HF (ms²) and
# LF/HF of the whole recording as the system reports them, beside a Lomb
# periodogram over the same NN intervals (bench/lomb_bands.py). Called by
# accuracy.sh; runs alone as well.
#
# Not run in CI: it needs ../shared/data beside the repository (or the folder
# named by HOLTER_SHARED).
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/benchEnv.sh"
DATA=$SHARED/data/mitdb
require_data "$DATA"
ensure_bench

echo "HRV frequency domain, whole recording: the system against a Lomb periodogram of the same NN intervals"
printf '%-6s %6s %9s %9s %7s %9s %9s %7s\n' record NN LF HF LF/HF 'Lomb LF' 'Lomb HF' LF/HF
for hea in "$DATA"/*.hea; do
  rec=$(basename "$hea" .hea)
  python3 "$TOOLS/wfdb2holter.py" "$DATA/$rec" "$WORK/$rec.hol" >/dev/null
  if ! "$BENCH" process "$WORK/$rec.hol" --results "$WORK/$rec.results" --nn-csv "$WORK/$rec.nn" >"$WORK/$rec.log" 2>&1; then
    echo "hrv_spectrum: holter-bench failed on $rec:" >&2
    cat "$WORK/$rec.log" >&2
    exit 1
  fi
  value() { awk -v k="HRV/$1" '$1 == k { print $2 }' "$WORK/$rec.results"; }
  read -r llf lhf lratio < <(python3 "$ROOT/bench/lomb_bands.py" "$WORK/$rec.nn")
  printf '%-6s %6d %9.0f %9.0f %7.2f %9.0f %9.0f %7.2f\n' "$rec" $(($(wc -l <"$WORK/$rec.nn") - 1)) \
    "$(value LF_POWER)" "$(value HF_POWER)" "$(value LF_HF_RATIO)" "$llf" "$lhf" "$lratio"
done
