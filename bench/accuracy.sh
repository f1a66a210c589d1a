#!/usr/bin/env bash
# Beat detection and classification accuracy on the annotated reference
# records: each record is converted to a recording file, run through
# holter-bench and scored beat by beat (150 ms window, first 5 minutes
# skipped, beats in ventricular flutter or fibrillation left out as EC57
# does). Prints a table per record and the gross totals, then the clinical
# rhythm figures of every record beside the reference's
# (bench/rhythm_figures.py). Then the QT database records
# (bench/qt_accuracy.sh): the wave boundaries that lead 0 delineates against
# the first cardiologist's marks, QRS detection, the QT of each marked beat
# and the report's QTc against the marks both ways, long QTs read long and
# normal ones not, for all records and for each half of
# bench/qtdb_halves.txt; and the ST levels with the QRS ends they are read
# from (bench/st_accuracy.sh).
#
# Not run in CI: it needs ../shared/data beside the repository (or the folder
# named by HOLTER_SHARED).
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/benchEnv.sh"
DATA=$SHARED/data/mitdb
QTDB=$SHARED/data/qtdb
require_data "$DATA"
ensure_bench

started=$EPOCHREALTIME
for hea in "$DATA"/*.hea; do
  rec=$(basename "$hea" .hea)
  python3 "$TOOLS/wfdb2holter.py" "$DATA/$rec" "$WORK/$rec.hol" >/dev/null
  t0=$EPOCHREALTIME
  if ! "$BENCH" process "$WORK/$rec.hol" --beats-csv "$WORK/$rec.csv" --results "$WORK/$rec.results" >"$WORK/$rec.log" 2>&1; then
    echo "accuracy: holter-bench failed on $rec:" >&2
    cat "$WORK/$rec.log" >&2
    exit 1
  fi
  t1=$EPOCHREALTIME
  python3 "$TOOLS/score_beats.py" "$DATA/$rec.atr" "$WORK/$rec.csv" >"$WORK/$rec.score"
  # Score also the reference beats within the span holter-bench says it
  # reads: every sample, so both scores must agree.
  readable=$(sed -n 's/^readable: \([0-9.]*\) s$/\1/p' "$WORK/$rec.log")
  fs=$(awk 'NR == 1 { split($3, f, "/"); print f[1]; exit }' "$DATA/$rec.hea")
  python3 - "$DATA/$rec.atr" "$WORK/$rec.cut.atr" "$(python3 -c "print($readable * $fs)")" <<'PY'
import sys
# Copies the annotations up to a sample number, then the end mark.
src, dst, limit = sys.argv[1], sys.argv[2], float(sys.argv[3])
b = open(src, 'rb').read(); i = 0; t = 0
while i + 1 < len(b):
    start = i
    w = b[i] | (b[i + 1] << 8); i += 2
    a, d = w >> 10, w & 0x3FF
    if a == 0 and d == 0:
        break
    if a == 59:
        iv = (b[i + 2] | (b[i + 3] << 8)) | ((b[i] | (b[i + 1] << 8)) << 16); i += 4
        if iv >= 1 << 31: iv -= 1 << 32
        t += iv; continue
    if a == 63:
        i += d + (d & 1); continue
    if a in (60, 61, 62):
        continue
    t += d
    if t >= limit:
        i = start
        break
open(dst, 'wb').write(b[:i] + b'\0\0')
PY
  python3 "$TOOLS/score_beats.py" "$WORK/$rec.cut.atr" "$WORK/$rec.csv" >"$WORK/$rec.cut.score"
  echo "$rec $t0 $t1" >>"$WORK/times"
done
finished=$EPOCHREALTIME

python3 - "$WORK" "$started" "$finished" <<'PY'
import sys, os
work = sys.argv[1]
total_time = float(sys.argv[3]) - float(sys.argv[2])
times = {}
for l in open(os.path.join(work, 'times')):
    r, a, b = l.split()
    times[r] = float(b) - float(a)

def parse(path):
    lines = open(path).read().splitlines()
    head = lines[0].replace(',', '').split()
    # reference beats R, detected D, matched M, missed F, extra X
    ref, det, tp, fn, fp = (int(head[i]) for i in (2, 4, 6, 8, 10))
    start = next(i for i, l in enumerate(lines) if l.startswith('reference \\ detected'))
    cols = lines[start].split()[3:]
    cm = {}
    for l in lines[start + 1:-1]:
        f = l.split()
        for c, v in zip(cols, f[1:]):
            cm[(f[0], c)] = int(v)
    return dict(ref=ref, tp=tp, fn=fn, fp=fp, cm=cm)

def cls(cm, c):
    # As EC57 counts: F and Q beats labelled V do not count against V +P
    # (the system has no F, and its U stands for Q).
    tp = cm.get((c, c), 0)
    ref = sum(v for (r, d), v in cm.items() if r == c)
    det = sum(v for (r, d), v in cm.items() if d == c and not (c == 'V' and r in ('F', 'Q')))
    return tp, ref, det

def pct(x, y):
    return '%6.2f' % (100.0 * x / y) if y else '     -'

def row(name, ref, tp, fn, fp, v, sv, seconds):
    print('%-6s %6d %7s %7s %7s %7s %7s %7s %7.2f' % (name, ref, pct(tp, tp + fn), pct(tp, tp + fp),
          pct(v[0], v[1]), pct(v[0], v[2]), pct(sv[0], sv[1]), pct(sv[0], sv[2]), seconds))

def table(suffix, title):
    print(title)
    print('%-6s %6s %7s %7s %7s %7s %7s %7s %7s' % ('record', 'beats', 'QRS Se', 'QRS +P', 'V Se', 'V +P', 'S Se', 'S +P', 'seconds'))
    tot = dict(tp=0, fn=0, fp=0, ref=0)
    vt = [0, 0, 0]; st = [0, 0, 0]
    for rec in sorted(times):
        s = parse(os.path.join(work, rec + suffix))
        v = cls(s['cm'], 'V'); sv = cls(s['cm'], 'S')
        for k in tot: tot[k] += s[k]
        vt = [a + b for a, b in zip(vt, v)]; st = [a + b for a, b in zip(st, sv)]
        row(rec, s['ref'], s['tp'], s['fn'], s['fp'], v, sv, times[rec])
    row('gross', tot['ref'], tot['tp'], tot['fn'], tot['fp'], vt, st, total_time)
    print('missed %d, extra %d of %d reference beats' % (tot['fn'], tot['fp'], tot['ref']))

table('.cut.score', 'Reference beats within the readable span of each record (holter-bench "readable"):')
print()
table('.score', 'All reference beats of each record:')
PY

echo
python3 "$ROOT/bench/rhythm_figures.py" "$TOOLS" "$DATA" "$WORK"

if [ -d "$QTDB" ]; then
  echo
  bash "$ROOT/bench/qt_accuracy.sh"
fi

echo
bash "$ROOT/bench/hrv_spectrum.sh"
bash "$ROOT/bench/st_accuracy.sh"
