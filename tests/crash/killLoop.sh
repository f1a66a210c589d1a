#!/bin/bash
# Kills the workstation's storage in an import, its processing, corrections
# of the study and an archive save and load, then opens the database as the
# next start would and every study in it.
# Usage: tests/crash/killLoop.sh BUILD_DIR [KILLS] [WORK_DIR] [random|calls] [all|edits]
#   random  each kill falls after a random time (the default)
#   calls   each kill is raised by strace at a chosen system call: the Nth
#           call of one of the storage calls below, the call taken in turn
#           and N drawn from the counts of a first run of two rounds
#   all     the whole road of a study (the default); edits: corrections of
#           one processed study alone, and in calls mode only the calls an
#           edit stores with (write, pwrite64, fsync, rename)
# After each kill every study is opened: each beat must be listed by exactly
# the class it stores, and each class's sums must be its beats' values.
# Not part of CTest: each round takes seconds.
set -u
build=${1:?build folder}
kills=${2:-60}
work=${3:-$(mktemp -d)}
mode=${4:-random}
workload=${5:-all}
case "$workload" in
  all) run=work rounds=2 ;;
  edits) run=edits rounds=5 ;;  # a round per kind of correction
  *) echo "workload all or edits"; exit 2 ;;
esac
crash="$build/bin/holter-crash"
[ -x "$crash" ] || { echo "no $crash"; exit 2; }
mkdir -p "$work"
export ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
db="$work/HOLTER.DB"

# The calls that change what is on disk.
calls=(write pwrite64 rename renameat renameat2 fsync fdatasync unlink unlinkat ftruncate openat
       copy_file_range sendfile mkdir rmdir)
[ "$workload" = edits ] && calls=(write pwrite64 fsync rename)
# The study the corrections work on, made before any kill or count.
if [ "$workload" = edits ]; then
  "$crash" edits "$db" 1 >/dev/null 2>"$work/work.log" || { echo "no study to correct"; exit 2; }
fi
declare -A count
if [ "$mode" = calls ]; then
  command -v strace >/dev/null || { echo "calls needs strace"; exit 2; }
  set_list=$(IFS=,; echo "${calls[*]}")
  # Only the main thread is traced (no -f): the storage runs there. No
  # --seccomp-bpf either: strace 6.1 then never reaches the chosen call.
  # Rounds without a kill: how many of each call they make.
  strace -qq -c -U calls,name -e trace="$set_list" -o "$work/calls.txt" \
    "$crash" $run "$db" $rounds >/dev/null 2>"$work/work.log" || { echo "calibration failed"; exit 2; }
  while read -r n name; do
    [[ "$n" =~ ^[0-9]+$ ]] && count[$name]=$n
  done < "$work/calls.txt"
  used=()
  for c in "${calls[@]}"; do
    [ -n "${count[$c]:-}" ] && used+=("$c")
  done
  echo "calls of $rounds rounds: $(for c in "${used[@]}"; do printf '%s %s ' "$c" "${count[$c]}"; done)"
fi

declare -A stages
failed=0
for ((k = 1; k <= kills; k++)); do
  if [ "$mode" = calls ]; then
    call=${used[$(( (k - 1) % ${#used[@]} ))]}
    range=${count[$call]}
    (( range > 65535 )) && range=65535
    nth=$(( (RANDOM * 32768 + RANDOM) % range + 1 ))
    at="$call #$nth"
    # A call the run does not reach in two minutes ends the run there.
    timeout -s KILL 120 strace -qq -o /dev/null \
      -e trace="$call" -e inject="$call:signal=KILL:when=$nth" \
      "$crash" $run "$db" >/dev/null 2>"$work/work.log"
  else
    "$crash" $run "$db" >/dev/null 2>"$work/work.log" &
    pid=$!
    # From a tenth of a second to a few seconds in: the import, the
    # processing, the corrections and the archive come round in turn.
    delay=$(awk -v s="$RANDOM" 'BEGIN { srand(s); printf "%.2f", 0.1 + rand() * 6 }')
    at="after ${delay}s"
    sleep "$delay"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  stage=$(grep '^stage: ' "$work/work.log" | tail -1)
  stage=${stage#stage: }
  stage=${stage:-before the first stage}
  stages[$stage]=$(( ${stages[$stage]:-0} + 1 ))
  if out=$("$crash" check "$db" 2>&1); then
    echo "kill $k ($at, in $stage): ok, $out"
  else
    echo "kill $k ($at, in $stage): FAILED, $out"
    failed=$((failed + 1))
  fi
done
echo "kills by stage: $(for s in "${!stages[@]}"; do printf '%s %s; ' "$s" "${stages[$s]}"; done)"
echo "kills $kills failed $failed (folder $work)"
[ "$failed" -eq 0 ]
