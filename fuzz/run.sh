#!/usr/bin/env bash
# Runs the fuzz targets of <build folder> (all, or those named after it) for
# $FUZZ_SECONDS seconds each,
# seeded from tests/data, and prints executions and findings per target.
# Inputs that crash are kept in <build folder>/findings/<target>/; each one
# found becomes a case of the ordinary tests once mended.
set -uo pipefail

build=${1:?usage: run.sh <build folder> [target...]}
shift
only=" $* "
seconds=${FUZZ_SECONDS:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
data=$root/tests/data
work=$build/fuzz-run${FUZZ_LANE:-}
shm=/dev/shm
[ -d "$shm" ] && [ -w "$shm" ] || shm=${TMPDIR:-/tmp}
# The targets' folders, on a memory file system when there is one, gone at
# the end.
scratch=$(mktemp -d "$shm/holter-fuzz-run.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT

# Seeds: the golden files; where the first byte picks a variant, one seed
# per variant.
seed() { # target name [prefix byte] file
  local dir=$work/corpus/$1 name=$2 byte=$3 file=$4
  mkdir -p "$dir"
  if [ -n "$byte" ]; then
    { printf "\\$(printf '%03o' "$byte")"; cat "$file"; } > "$dir/$name"
  else
    cp "$file" "$dir/$name"
  fi
}
# The corpus grows from run to run; the seeds are only added.
seed fuzz_ecgFile header12 "" "$data/ecgHeader/header12.xml"
seed fuzz_beatFile beats3 "" "$data/beats_3ch.bin"
seed fuzz_classFile classes2 "" "$data/classes_2ch.bin"
seed fuzz_eventFile events2 "" "$data/events_two.bin"
seed fuzz_reportData report "" "$data/report.golden"
seed fuzz_studyRecord study "" "$data/study.golden"
seed fuzz_archive study12 "" "$data/archive/study12.zip"
# fuzz_editJournal: byte 0 a journal from outside, odd a damaged one of an edit.
seed fuzz_editJournal journal 0 "$data/editJournal.golden"
seed fuzz_editJournal journal.v1 0 "$data/editJournal.v1.golden"
seed fuzz_editJournal damaged 255 "$data/editJournal.golden"
seed fuzz_recordJournal journal "" "$data/recordJournal.golden"
seed fuzz_recordJournal journal.v1 "" "$data/recordJournal.v1.golden"
i=0
for f in STUDIES.golden PATIENTS.golden HEADINGS.golden report.golden study.golden; do
  seed fuzz_tables "$f" "$i" "$data/$f"; i=$((i + 1))
done
mkdir -p "$work/corpus/fuzz_removedPauses"
printf '1;2.5;12' > "$work/corpus/fuzz_removedPauses/times"
printf 'nan;3' > "$work/corpus/fuzz_removedPauses/nan"
mkdir -p "$work/corpus/fuzz_settings"
printf '[DB]\nConfig\\adquisition\\ECGGain=4.00\n[MainForm]\nLeft=10\n' > "$work/corpus/fuzz_settings/ini"
# fuzz_studyOpen: byte = 3 x file + state (file: study ecg beats class events report).
k=0
for f in study.golden "" beats_3ch.bin classes_2ch.bin events_two.bin report.golden; do
  if [ -n "$f" ]; then
    for state in 0 1 2; do seed fuzz_studyOpen "$f.$state" $((3 * k + state)) "$data/$f"; done
  fi
  k=$((k + 1))
done
for state in 0 1 2; do seed fuzz_studyOpen "ecg.$state" $((3 + state)) "$data/ecgHeader/header12.xml"; done

status=0
printf '%-20s %12s %10s %s\n' target executions findings corpus
for exe in "$build"/bin/fuzz_*; do
  [ -x "$exe" ] || continue
  t=$(basename "$exe")
  [ "$only" = "  " ] || [[ "$only" == *" $t "* ]] || continue
  findings=$build/findings/$t
  mkdir -p "$findings" "$work/corpus/$t"
  log=$work/$t.log
  TMPDIR=$scratch ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$exe" -max_total_time="$seconds" -max_len=65536 -timeout=30 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$work/corpus/$t" > "$log" 2>&1
  rc=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  found=$(find "$findings" -type f | wc -l)
  printf '%-20s %12s %10s %s\n' "$t" "${runs:-?}" "$found" "$(ls "$work/corpus/$t" | wc -l)"
  if [ "$rc" -ne 0 ] || [ "$found" -ne 0 ]; then
    status=1
    grep -m 5 -E 'ERROR|fuzz check failed|runtime error' "$log" | sed 's/^/    /'
  fi
done
exit $status
