#!/bin/bash
# Kills the workstation's storage at random points of an import, its
# processing, corrections of the study and an archive save and load, then
# opens the database as the next start would and every study in it.
# Usage: tests/crash/killLoop.sh BUILD_DIR [KILLS] [WORK_DIR]
# Not part of CTest: each round takes seconds.
set -u
build=${1:?build folder}
kills=${2:-60}
work=${3:-$(mktemp -d)}
crash="$build/bin/holter-crash"
[ -x "$crash" ] || { echo "no $crash"; exit 2; }
mkdir -p "$work"
export ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
failed=0
for ((k = 1; k <= kills; k++)); do
  "$crash" work "$work/HOLTER.DB" >/dev/null 2>"$work/work.log" &
  pid=$!
  # From a tenth of a second to a few seconds in: the import, the processing,
  # the corrections and the archive come round in turn.
  sleep "$(awk -v s="$RANDOM" 'BEGIN { srand(s); printf "%.2f", 0.1 + rand() * 6 }')"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  if out=$("$crash" check "$work/HOLTER.DB" 2>&1); then
    echo "kill $k: ok, $out"
  else
    echo "kill $k: FAILED, $out"
    failed=$((failed + 1))
  fi
done
echo "kills $kills failed $failed (folder $work)"
[ "$failed" -eq 0 ]
