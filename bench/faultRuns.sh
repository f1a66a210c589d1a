# Sourced by bench/no_signal.sh and bench/lead_faults.sh after benchEnv.sh:
# the reference records, one conversion of each at 250 Hz, and the runs of
# holter-bench process over copies with a fault written in, JOBS at a time.
JOBS=${JOBS:-3}

# Prints the records (mitdb/100, qtdb/sel100, ...) named in $1, as 100 or
# mitdb/100; every one when $1 is empty.
fault_records() {
  local want=" $1 " hea rec
  for hea in "$SHARED/data"/mitdb/*.hea "$SHARED/data"/qtdb/*.hea; do
    [ -e "$hea" ] || continue
    rec=${hea#"$SHARED/data/"}
    rec=${rec%.hea}
    if [ -z "$1" ] || [[ $want == *" $rec "* ]] || [[ $want == *" $(basename "$rec") "* ]]; then
      echo "$rec"
    fi
  done
}

# $WORK/NAME.hol of record $1, and $WORK/NAME.mid, the middle of it on a whole
# second. With a folder $2, taken from it when there and left in it when not.
fault_convert_one() {
  local rec=$1 cache=${2:-} name
  name=$(basename "$rec")
  if [ -n "$cache" ] && [ -e "$cache/$name.hol" ]; then
    cp "$cache/$name.hol" "$WORK/$name.hol"
  else
    python3 "$TOOLS/wfdb2holter.py" --rate 250 "$SHARED/data/$rec" "$WORK/$name.hol" >/dev/null
    if [ -n "$cache" ]; then
      mkdir -p "$cache"
      cp "$WORK/$name.hol" "$cache/$name.hol.part" && mv "$cache/$name.hol.part" "$cache/$name.hol"
    fi
  fi
  python3 -c "
import os, re, sys
path = sys.argv[1]
head = open(path, 'rb').read(4096).split(b'\0', 1)[0].decode('latin-1')
ch = int(re.search(r'<channels>(\d+)</channels>', head).group(1))
rate = int(re.search(r'<samplingRate>(\d+)</samplingRate>', head).group(1))
print(int((os.path.getsize(path) - 4096) / ch / rate / 2))" "$WORK/$name.hol" >"$WORK/$name.mid"
}

# One run: a copy of $WORK/NAME.hol ($1) with bench/artefact.py's arguments
# ($3...; none for the clean run) written in, processed into $WORK/NAME.TAG.*
# ($2). A run that does not process is reported and marked (NAME.TAG.failed)
# so the others still count; the copy is removed.
fault_run() {
  local name=$1 tag=$2 hol base
  shift 2
  base=$WORK/$name.$tag
  hol=$base.hol
  cp "$WORK/$name.hol" "$hol"
  if [ $# -gt 0 ] && ! python3 "$ROOT/bench/artefact.py" "$hol" "$@"; then
    echo "$FAULT_SCRIPT: artefact.py failed on $name ($tag)" >&2
    touch "$base.failed"
    rm -f "$hol"
    return 0
  fi
  # FAULT_OUTPUTS: the extra outputs the scorer reads (rhythm, measures).
  local extra=()
  for out in $FAULT_OUTPUTS; do
    extra+=("--$out-csv" "$base.$out.csv")
  done
  if ! "$BENCH" process "$hol" --results "$base.results" --beats-csv "$base.beats.csv" \
       --events-csv "$base.events.csv" "${extra[@]}" >"$base.log" 2>&1; then
    echo "$FAULT_SCRIPT: holter-bench process failed on $name ($tag):" >&2
    tail -n 5 "$base.log" >&2
    touch "$base.failed"
  fi
  rm -f "$hol"
}
export -f fault_run fault_convert_one
export WORK ROOT BENCH TOOLS SHARED

# Converts the records ($2...) JOBS at a time, through the folder $1 (may be
# empty).
fault_convert() {
  local cache=$1
  shift
  printf '%s\n' "$@" | xargs -r -P "$JOBS" -I{} bash -c 'fault_convert_one "$0" "$1"' {} "$cache"
}

# Runs every line of the job list $1 ("NAME TAG artefact.py arguments...")
# JOBS at a time.
fault_runs() {
  xargs -r -P "$JOBS" -L 1 bash -c 'fault_run "$@"' _ <"$1"
}

# The records named in $2 (as fault_records takes them) into the array
# `records`, each converted through the folder $3 (may be empty); stops the
# script $1 when none matches.
fault_prepare() {
  mapfile -t records < <(fault_records "$2")
  if [ ${#records[@]} -eq 0 ]; then
    echo "$1: no record matches '$2' in $SHARED/data" >&2
    exit 1
  fi
  fault_convert "$3" "${records[@]}"
}

# Where a fault starts in record NAME ($2) at place $3: its middle, or its
# first sample; stops the script $1 on any other place.
fault_start() {
  case $3 in
    mid) cat "$WORK/$2.mid" ;;
    start) echo 0 ;;
    *) echo "$1: unknown place '$3' (mid, start)" >&2; exit 1 ;;
  esac
}
