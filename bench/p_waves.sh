#!/usr/bin/env bash
# P waves found per lead on the MIT-BIH records (../shared/data/mitdb): each
# lead delineated alone (holter-bench delineate), the share of its beats
# with a P wave. Where the mean RR a lead goes by is wrong, a long one makes
# every beat premature and no P wave is looked for.
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/benchEnv.sh"
DATA=$SHARED/data/mitdb
require_data "$DATA"
ensure_bench

printf '%-6s %18s %18s\n' record 'lead 0' 'lead 1'
total=(0 0 0 0)
for hea in "$DATA"/*.hea; do
  rec=$(basename "$hea" .hea)
  python3 "$TOOLS/wfdb2holter.py" "$DATA/$rec" "$WORK/$rec.hol" >/dev/null
  line=$(printf '%-6s' "$rec")
  for lead in 0 1; do
    "$BENCH" delineate "$WORK/$rec.hol" --lead $lead --marks-csv "$WORK/$rec.$lead.csv" >/dev/null
    read -r beats withP < <(awk -F, 'NR > 1 { n++; if ($3 != "") p++ } END { print n + 0, p + 0 }' "$WORK/$rec.$lead.csv")
    total[$((2 * lead))]=$((total[2 * lead] + beats))
    total[$((2 * lead + 1))]=$((total[2 * lead + 1] + withP))
    line+=$(printf ' %7d of %5d %3.0f%%' "$withP" "$beats" "$(python3 -c "print(100.0 * $withP / max($beats, 1))")")
  done
  echo "$line"
done
printf '%-6s %7d of %5d      %7d of %5d\n' all "${total[1]}" "${total[0]}" "${total[3]}" "${total[2]}"
