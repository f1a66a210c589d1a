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
#           one processed study alone, each kind of edit in turn with KILLS
#           kills of its own (in calls mode KILLS at each of the calls an
#           edit stores with: write, pwrite64, fsync, rename), each kill
#           on a copy of the same processed study
# After each kill every study is opened: each beat must be listed by exactly
# the class it stores, and each class's sums must be its beats' values; in
# edits, the last edit must be whole or absent (the study's beats and class
# files, or for a save of its record its study file, ECG header and index
# record, all as before it or all as after it).
# Not part of CTest: each round takes seconds.
set -u
build=${1:?build folder}
kills=${2:-60}
work=${3:-$(mktemp -d)}
mode=${4:-random}
workload=${5:-all}
case "$workload" in
  all|edits) ;;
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
if [ "$mode" = calls ]; then
  command -v strace >/dev/null || { echo "calls needs strace"; exit 2; }
fi
set_list=$(IFS=,; echo "${calls[*]}")

# Each kill of the edits workload starts from the same processed study.
pristine="$work/pristine"
reset() {
  [ "$workload" = edits ] || return 0
  rm -rf "$db" "$work/edit-expectation" "$work"/edit-expectation.part "$work"/dry-*
  cp -a "$pristine/HOLTER.DB" "$db"
}
if [ "$workload" = edits ]; then
  if [ ! -d "$pristine/HOLTER.DB" ]; then
    rm -rf "$pristine"
    mkdir -p "$pristine"
    "$crash" prepare "$pristine/HOLTER.DB" >/dev/null 2>"$work/work.log" || { echo "no study to correct"; exit 2; }
    cp "$pristine/crash-recording.ecg" "$work/" 2>/dev/null
  fi
  mapfile -t kinds < <("$crash" kinds)
  runs=()
  for ((i = 0; i < ${#kinds[@]}; i++)); do runs+=("edits:$i"); done
else
  runs=("work:")
fi

declare -A count
# Rounds without a kill: how many of each call they make.
calibrate() { # run args...
  local args=("$@") calls_n call_name
  reset
  # Only the main thread is traced (no -f): the storage runs there. No
  # --seccomp-bpf either: strace 6.1 then never reaches the chosen call.
  strace -qq -c -U calls,name -e trace="$set_list" -o "$work/calls.txt" \
    "$crash" "${args[@]}" >/dev/null 2>"$work/work.log" || { echo "calibration failed"; exit 2; }
  count=()
  while read -r calls_n call_name; do
    [[ "$calls_n" =~ ^[0-9]+$ ]] && count[$call_name]=$calls_n
  done < "$work/calls.txt"
  used=()
  for c in "${calls[@]}"; do
    [ -n "${count[$c]:-}" ] && used+=("$c")
  done
}

declare -A stages
declare -A kindFailed
declare -A kindKills
failed=0
total=0
for run in "${runs[@]}"; do
  name=${run%%:*}
  kind=${run#*:}
  if [ "$name" = edits ]; then
    label="${kinds[$kind]}: "
    rounds=3
    args=(edits "$db" 0 "$kind")
    calib=(edits "$db" "$rounds" "$kind")
  else
    label=""
    rounds=2
    args=(work "$db")
    calib=(work "$db" "$rounds")
  fi
  if [ "$mode" = calls ]; then
    calibrate "${calib[@]}"
    echo "${label}calls of $rounds rounds: $(for c in "${used[@]}"; do printf '%s %s ' "$c" "${count[$c]}"; done)"
  fi
  n=$kills
  [ "$name" = edits ] && [ "$mode" = calls ] && n=$(( kills * ${#used[@]} ))
  for ((k = 1; k <= n; k++)); do
    total=$((total + 1))
    reset
    if [ "$mode" = calls ]; then
      call=${used[$(( (k - 1) % ${#used[@]} ))]}
      range=${count[$call]}
      (( range > 65535 )) && range=65535
      nth=$(( (RANDOM * 32768 + RANDOM) % range + 1 ))
      at="$call #$nth"
      # A call the run does not reach in two minutes ends the run there.
      { timeout -s KILL 120 strace -qq -o /dev/null \
          -e trace="$call" -e inject="$call:signal=KILL:when=$nth" \
          "$crash" "${args[@]}" >/dev/null 2>"$work/work.log"; } 2>/dev/null
    else
      "$crash" "${args[@]}" >/dev/null 2>"$work/work.log" &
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
    key="${label%: }"
    [ "$mode" = calls ] && key="$key${key:+, }$call"
    key=${key:-all}
    kindKills[$key]=$(( ${kindKills[$key]:-0} + 1 ))
    if out=$("$crash" check "$db" 2>&1); then
      echo "kill $total (${label}$at, in $stage): ok, $(tail -1 <<<"$out")"
    else
      echo "kill $total (${label}$at, in $stage): FAILED, $out"
      failed=$((failed + 1))
      kindFailed[$key]=$(( ${kindFailed[$key]:-0} + 1 ))
    fi
  done
done
echo "kills by stage: $(for s in "${!stages[@]}"; do printf '%s %s; ' "$s" "${stages[$s]}"; done)"
if [ "$workload" = edits ]; then
  echo "kills by kind and call (failed/kills):"
  while IFS= read -r key; do
    echo "  $key: ${kindFailed[$key]:-0}/${kindKills[$key]}"
  done < <(printf '%s\n' "${!kindKills[@]}" | sort)
fi
echo "kills $total failed $failed (folder $work)"
[ "$failed" -eq 0 ]
