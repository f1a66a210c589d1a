#!/usr/bin/env bash
# The processing run with one thread per lead against the run on one thread,
# on two reference records (one at 360 Hz, resampled on the way, one at
# 250 Hz): the beats file, the class file and the named results must be the
# same byte for byte.
#
#   tests/bench/threadedRun.sh HOLTER_BENCH
#
# Skipped (exit 77) when the reference data is not beside the repository.
set -euo pipefail

BENCH=$1
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
SHARED=${HOLTER_SHARED:-$ROOT/../shared}

if [ ! -d "$SHARED/data/mitdb" ] || [ ! -d "$SHARED/data/qtdb" ]; then
  echo "threadedRun: no reference data under $SHARED/data; skipped"
  exit 77
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
status=0
for case in "mitdb/119 360" "qtdb/sel100 250"; do
  read -r record rate <<<"$case"
  name=$(basename "$record")
  python3 "$SHARED/tools/wfdb2holter.py" "$SHARED/data/$record" "$WORK/$name.hol" --rate "$rate" >/dev/null
  for how in leads one; do
    extra=()
    [ "$how" = one ] && extra=(--threads 1)
    if ! "$BENCH" process "$WORK/$name.hol" --db "$WORK/$name.$how.db" \
        --results "$WORK/$name.$how.results.txt" "${extra[@]}" >"$WORK/$name.$how.log" 2>&1; then
      echo "threadedRun: holter-bench failed on $record ($how):" >&2
      cat "$WORK/$name.$how.log" >&2
      exit 1
    fi
  done
  for file in "00000001.beats" "00000001.class"; do
    if ! cmp "$WORK/$name.one.db/$file" "$WORK/$name.leads.db/$file"; then
      echo "threadedRun: $record: $file differs between one thread and a thread per lead"
      status=1
    fi
  done
  if ! diff -u "$WORK/$name.one.results.txt" "$WORK/$name.leads.results.txt" | head -n 40; then :; fi
  cmp -s "$WORK/$name.one.results.txt" "$WORK/$name.leads.results.txt" || status=1
done
exit $status
