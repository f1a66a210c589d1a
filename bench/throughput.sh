#!/usr/bin/env bash
# Speed and memory on a 24-hour and a 48-hour recording made by repeating one
# reference record (two leads at 250 Hz), in one run on one machine:
#   - the import of the 24-hour file through the import dialog and the real
#     acquisition dialog (bench_import);
#   - the whole run (processing, labelling, analyses): seconds per stage, the
#     real-time factor and the peak resident memory;
#   - the results after a beat edit in a processed day (BM_UpdateAfterBeatEdit);
#   - the 24-, 48- and 96-hour reports to PDF and their peak memory;
#   - the 24-hour recording through the processing dialog in the foreground
#     and in background mode (bench_background), with the load average;
# then the figures beside a QRS detector alone and the targets they answer to.
#
# The detector is WFDB's gqrs (no package installs it: build it from WFDB's
# sources). Given its program as GQRS=/path/to/gqrs, or found as gqrs on the
# PATH, it is timed here on each lead of the same 24-hour recording, written
# as a WFDB record by hol2wfdb.py (the same samples, gain and zero), three
# runs a lead, and the medians are the yardstick, printed as measured here.
# Without it, the figure is GQRS_SECONDS_PER_LEAD when set, or else an older
# one measured on another machine (0.8 s per lead of a 24-hour recording),
# and is printed as such. GQRS wins over GQRS_SECONDS_PER_LEAD, which wins
# over a gqrs on the PATH.
#
# Not run in CI: it needs ../shared/data beside the repository (or the folder
# named by HOLTER_SHARED).
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/benchEnv.sh"
RECORD=$SHARED/data/mitdb/100
require_data "$RECORD.hea"
ensure_bench
# The import, the study window and the background mode are benchmark
# programs of their own.
if [ ! -x "$BUILD/bin/bench_import" ] || [ ! -x "$BUILD/bin/bench_studywindow" ] \
   || [ ! -x "$BUILD/bin/bench_background" ]; then
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DHOLTER_TESTS=OFF -DHOLTER_BENCH=ON >/dev/null
  cmake --build "$BUILD" -j "${JOBS:-3}" --target bench_import bench_studywindow bench_background >/dev/null
fi
GQRS_SOURCE="taken from issue 62, not measured here"
if [ -z "${GQRS:-}" ] && [ -z "${GQRS_SECONDS_PER_LEAD:-}" ]; then
  GQRS=$(command -v gqrs || true)
fi
if [ -n "${GQRS:-}" ]; then
  if [ ! -x "$GQRS" ]; then
    echo "throughput: GQRS=$GQRS is not a program" >&2
    exit 1
  fi
  GQRS=$(cd "$(dirname "$GQRS")" && pwd)/$(basename "$GQRS")
elif [ -n "${GQRS_SECONDS_PER_LEAD:-}" ]; then
  GQRS_SOURCE="given by GQRS_SECONDS_PER_LEAD"
fi
GQRS_SECONDS_PER_LEAD=${GQRS_SECONDS_PER_LEAD:-0.8}
GQRS_LEAD0=$GQRS_SECONDS_PER_LEAD
GQRS_LEAD1=$GQRS_SECONDS_PER_LEAD

# gqrs on one lead of the 24-hour record, in a scratch folder of its own
# (its annotation file is written where it runs): seconds, wall clock.
time_gqrs() {
  local lead=$1 ann=$WORK/gqrs$1
  mkdir -p "$ann"
  local start end
  start=$(date +%s%N)
  if ! (cd "$ann" && WFDB="$WORK/wfdb" "$GQRS" -r hol24 -s "$lead" >/dev/null 2>&1); then
    echo "throughput: $GQRS failed on lead $lead" >&2
    return 1
  fi
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000000 ))" | awk '{ printf "%.3f\n", $1 / 1000 }'
}

# The median of five runs a lead, the leads alternating; the beats each
# lead's annotations hold, for a check of what was timed. The files just
# written are synced first: their write-back running beside gqrs slowed
# some runs by half.
measure_gqrs() {
  mkdir -p "$WORK/wfdb"
  python3 "$ROOT/bench/hol2wfdb.py" "$WORK/24.hol" "$WORK/wfdb/hol24" >/dev/null
  sync
  local load runs0=() runs1=()
  load=$(cut -d' ' -f1 /proc/loadavg)
  for _ in 1 2 3 4 5; do
    runs0+=("$(time_gqrs 0)")
    runs1+=("$(time_gqrs 1)")
  done
  GQRS_LEAD0=$(printf '%s\n' "${runs0[@]}" | sort -n | sed -n 3p)
  GQRS_LEAD1=$(printf '%s\n' "${runs1[@]}" | sort -n | sed -n 3p)
  local beats0 beats1
  beats0=$(python3 "$ROOT/bench/hol2wfdb.py" --count-beats "$WORK/gqrs0/hol24.qrs")
  beats1=$(python3 "$ROOT/bench/hol2wfdb.py" --count-beats "$WORK/gqrs1/hol24.qrs")
  GQRS_SOURCE="measured here, median of 5 runs a lead (lead 0: ${runs0[*]} s; lead 1: ${runs1[*]} s)"
  GQRS_SOURCE+=" at a load average of $load; it found $beats0 and $beats1 beats"
  rm -rf "$WORK/wfdb" "$WORK/gqrs0" "$WORK/gqrs1"
}
export QT_QPA_PLATFORM=offscreen

for hours in 24 48 96; do
  repeat=$((hours * 2))
  python3 "$TOOLS/wfdb2holter.py" "$RECORD" "$WORK/$hours.hol" --repeat "$repeat" --rate 250 >/dev/null
  if [ "$hours" = 24 ]; then
    if [ -n "${GQRS:-}" ]; then
      measure_gqrs
    fi
    "$BUILD/bin/bench_import" --recording "$WORK/$hours.hol" >"$WORK/import.log"
    "$BUILD/bin/bench_background" --recording "$WORK/$hours.hol" --pairs "${BACKGROUND_PAIRS:-1}" \
      >"$WORK/background.log"
  fi
  if [ "$hours" != 96 ]; then
    "$BENCH" process "$WORK/$hours.hol" --db "$WORK/db$hours" >"$WORK/$hours.log"
  fi
  # The whole report: every print option, full disclosure of the whole
  # recording at 30 minutes a page (96 hours: a recording longer than the
  # processing's 48, for the report's memory alone).
  "$BENCH" report "$WORK/$hours.hol" --pdf "$WORK/report$hours.pdf" >"$WORK/report$hours.log"
  rm -rf "$WORK/db$hours" "$WORK/$hours.hol" "$WORK/report$hours.pdf"
done
"$BUILD/bin/bench_studywindow" --benchmark_filter='^BM_UpdateAfterBeatEdit/' --benchmark_format=json \
  >"$WORK/edit.json" 2>/dev/null

python3 - "$WORK" "$GQRS_LEAD0" "$GQRS_LEAD1" "$GQRS_SOURCE" <<'PY'
import json, re, sys
work, gqrs_leads, gqrs_source = sys.argv[1], (float(sys.argv[2]), float(sys.argv[3])), sys.argv[4]

def figures(name):
    log = open(work + '/' + name).read()
    def num(key):
        m = re.search(r'^' + re.escape(key) + r': ([0-9.]+)', log, re.M)
        return float(m.group(1)) if m else float('nan')
    return num

imp = figures('import.log')
print('import of 24 h: %.3f s (%.1f MB of samples, %.0f MB/s)'
      % (imp('import'), imp('samples'), imp('samples') / imp('import') if imp('import') else 0))

run = {}
for hours in ('24', '48'):
    num = figures(hours + '.log')
    rec = num('recording'); total = num('processing') + num('labelling') + num('analyses')
    run[hours] = total
    print('%s h (%.0f s, %s beats): create and copy %.2f s, pre-processing %.2f s, processing %.2f s,'
          ' labelling %.2f s, analyses %.2f s;'
          ' run %.2f s, %.0fx real time; processor time of the whole program %.2f s; peak resident memory %.1f MB'
          % (hours, rec, int(num('beats')), num('create and copy'), num('pre-processing'), num('processing'),
             num('labelling'), num('analyses'), total, rec / total if total else 0, num('cpu'), num('peak resident memory')))

report = {}
for hours in ('24', '48', '96'):
    num = figures('report%s.log' % hours)
    report[hours] = (num('preparation') + num('export'), num('peak resident memory'))
    print('report of %s h: preparation %.2f s, export %.2f s, %d pages, PDF %.2f MB; peak resident memory of the'
          ' run %.1f MB' % (hours, num('preparation'), num('export'), int(num('pages')), num('pdf'),
                            num('peak resident memory')))

edit = float('nan')
try:
    for b in json.load(open(work + '/edit.json'))['benchmarks']:
        if b['name'].startswith('BM_UpdateAfterBeatEdit'):
            scale = {'ns': 1e-9, 'us': 1e-6, 'ms': 1e-3, 's': 1.0}[b.get('time_unit', 'ns')]
            edit = b['real_time'] * scale
except (ValueError, KeyError, OSError):
    pass
print('beat edit in a processed day (BM_UpdateAfterBeatEdit): %.0f ms' % (edit * 1000))
bg = figures('background.log')
print('24 h through the processing dialog: foreground %.2f s, background mode %.2f s (load average %.2f)'
      % (bg('foreground'), bg('background'), bg('load average')))

gqrs = sum(gqrs_leads)
print()
print('QRS detector alone: WFDB gqrs on both leads of a 24 h recording, %.2f s (%.2f s per lead, %s)'
      % (gqrs, gqrs / 2, gqrs_source))
if gqrs_source.startswith('measured here'):
    print('  gqrs per lead: lead 0 %.3f s, lead 1 %.3f s' % gqrs_leads)
def line(what, value, ratio, target, unit='s'):
    ok = 'met' if value == value and ratio <= target else 'NOT met'
    print('  %-34s %8.3f %s  %6.3f x gqrs   target <= %.2f x: %s' % (what, value, unit, ratio, target, ok))
line('whole run of 24 h', run['24'], run['24'] / gqrs, 0.5)
line('results after a beat edit', edit, edit / gqrs, 0.04)
line('24 h report to PDF', report['24'][0], report['24'][0] / gqrs, 1.0)
def limit(what, value, unit, target, ok):
    print('  %-34s %8.3f %-2s                     target %s: %s'
          % (what, value, unit, target, 'met' if ok else 'NOT met'))
limit('import of a 24 h file', imp('import'), 's', '< 0.5 s', imp('import') < 0.5)
mem96, mem48 = report['96'][1], report['48'][1]
limit('peak memory of the 96 h report', mem96, 'MB', '<= 100 MB', mem96 <= 100)
limit('96 h report over the 48 h one', mem96 / mem48, 'x', '<= 1.10 x', mem96 <= 1.1 * mem48)
print('  %-34s %8.1f MB / %.1f MB   target: no larger than the commit before (run it beside)'
      % ('peak memory of the 24 / 48 h report', report['24'][1], mem48))
ratio = bg('background') / bg('foreground')
limit('background over foreground, 24 h', ratio, 'x', '<= 3 x on an idle machine', ratio <= 3)
PY
