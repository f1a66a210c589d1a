#!/usr/bin/env bash
# A technician's pass over the workstation with real X input (xdotool) under
# a virtual X server: import a recording, open it with Enter, jump to a time,
# click kinds of arrhythmia, ask to delete a pause, the average beat, the
# report, the study data and the report saved as PDF. Screenshots go to
# PASS_DIR/shots; look at them. Not part of CTest: the clicks are screen
# positions of a 1600x1000 screen with the default fonts, so a changed
# layout needs the positions looked up again on the screenshots.
#   tests/ui-pass/pass.sh PROGRAM RECORDING_FOLDER [en|es|it|pt]
# The recording folder holds a file made with
#   python3 ../shared/tools/wfdb2holter.py ../shared/data/mitdb/119 DIR/m119.hol --rate 250
# With PASS_STEPS=data it runs, in any language, only the pass over the
# study's data (data.sh): then RECORDING_FOLDER holds a recording cut short
# (head -c 100000 DIR/m119.hol > CUT/m119-cut.hol) and PASS_DB names the
# folder of the tests' two-study database (build-nosan/fixtures/<version>).
# With PASS_STEPS=review it runs the review of the study window (review.sh):
# then RECORDING_FOLDER holds the three folders review.sh names. With
# PASS_STEPS=behave it runs what the study window does with false beats, a
# frequent ectopy, the report and the strip, and a day and a few minutes
# (behave.sh): then RECORDING_FOLDER holds the two folders behave.sh names.
# With PASS_STEPS=keys it runs the report left by a view's button or key and
# the context menus opened from the keyboard (keys.sh): then RECORDING_FOLDER
# holds the folder keys.sh names. With PASS_STEPS=close (as root) it runs
# quitting with two studies whose corrections the full disk cannot take,
# and the HRV view of a short last hour (close.sh): then RECORDING_FOLDER
# holds the two folders close.sh names. With PASS_STEPS=reprocess it runs
# the reprocessing of a study whose conclusion is not saved (reprocess.sh):
# then RECORDING_FOLDER holds the folder reprocess.sh names.
# The interface and the report speak the pass's language.
# No window manager runs: a new message box or a main window left without
# the keyboard is given it (xdotool windowfocus) before keys are sent, and
# the File menu is reached by its mnemonic, which stays put when a study
# window is maximised.
# PASS_DISPLAY chooses the virtual display (default: one at random).
# Needs xdotool, xwd and netpbm (xwdtopnm, pnmtopng).
set -euo pipefail
program=$1 recordings=$2 language=${3:-en}
here=$(cd "$(dirname "$0")" && pwd)
export PASS_DIR=${PASS_DIR:-$(mktemp -d /tmp/ui-pass.XXXXXX)}
mkdir -p "$PASS_DIR/bin" "$PASS_DIR/home/.config/Dalmor" "$PASS_DIR/shots"
# A copy beside its catalogs: the study database is made beside the program.
cp "$program" "$PASS_DIR/bin/holter"
cp -r "$(dirname "$program")/locale" "$PASS_DIR/bin/"
steps=${PASS_STEPS:-all}
[ "$steps" = data ] && cp -r "$PASS_DB/HOLTER.DB" "$PASS_DIR/bin/"
# A database the pass can fill: a 40 MB tmpfs of its own.
if [ "$steps" = close ]; then
  mkdir -p "$PASS_DIR/bin/HOLTER.DB"
  mount -t tmpfs -o size=40m tmpfs "$PASS_DIR/bin/HOLTER.DB"
fi
printf '[DB]\nConfig\\language\\application=%s\nConfig\\language\\report=%s\n' "$language" "$language" >"$PASS_DIR/home/.config/Dalmor/Mirovanta Holter 3.ini"
# shellcheck source=lib.sh
source "$here/lib.sh"

display=${PASS_DISPLAY:-:$((100 + RANDOM % 800))}
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >"$PASS_DIR/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY=$display
sleep 1
HOME=$PASS_DIR/home XDG_CONFIG_HOME=$PASS_DIR/home/.config XDG_DATA_HOME=$PASS_DIR/home/.local/share \
  QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 "$PASS_DIR/bin/holter" >"$PASS_DIR/holter.log" 2>&1 &
holter=$!
# Each step of the trap whatever the one before did (errexit holds in it):
# the program may have ended already.
trap 'kill $holter 2>/dev/null || true; kill $xvfb 2>/dev/null || true; [ "$steps" != close ] || umount -l "$PASS_DIR/bin/HOLTER.DB"' EXIT
sleep 6
shot 00-start
export PASS_TITLE="Mirovanta Holter 3"
PASS_MAIN=$(xdotool search --onlyvisible --name "^$PASS_TITLE" 2>/dev/null | sort -n | head -1)
export PASS_MAIN
# The language's keys: Yes in a message box, the File menu, its Close study
# and Exit.
case $language in
  es) PASS_YES=alt+s PASS_FILE=alt+a PASS_CLOSE=c PASS_EXIT=s ;;
  it) PASS_YES=alt+s PASS_FILE=alt+f PASS_CLOSE=c PASS_EXIT=e ;;
  pt) PASS_YES=alt+s PASS_FILE=alt+a PASS_CLOSE=f PASS_EXIT=r ;;
  *) PASS_YES=alt+y PASS_FILE=alt+f PASS_CLOSE=c PASS_EXIT=x ;;
esac
export PASS_YES PASS_FILE PASS_CLOSE PASS_EXIT

# A named pass of its own: its script reads the recordings from
# <STEP>_RECORDINGS (REVIEW_RECORDINGS, BEHAVE_RECORDINGS, ...).
case $steps in
  review | behave | keys | close | data | reprocess)
    printf -v "${steps^^}_RECORDINGS" '%s' "$recordings"
    # shellcheck source=/dev/null
    source "$here/$steps.sh"
    echo "ui-pass: pictures in $PASS_DIR/shots"
    exit 0
    ;;
esac

# Positions (screen pixels) that differ between the languages.
if [ "$language" = es ]; then
  menuFile=48 menuView=153 timeField=321 listX=470
else
  menuFile=28 menuView=123 timeField=336 listX=420
fi

# Import: File > Import > recordings, the folder typed in the picker, the
# file's row, Import, Start (Enter), process now (Yes), Continue, Start.
click $menuFile 8; click 53 165; click 364 165; pause 1.5; shot 01-import
click 639 379; pause 1.5; click 787 611; typed "$recordings"; key Return; shot 02-listed
click 610 425; click 897 618; pause 2; key Return; pause 8; shot 03-process-question
click 901 478; pause 3; click 878 306; pause 2; click 816 301
for _ in $(seq 1 60); do
  sleep 5
  [ -z "$(xdotool search --onlyvisible --name 'ECG processing|Procesamiento' 2>/dev/null)" ] && break
done
shot 04-import-ended
key Return; click 985 618

# Open the study with Enter at once: the last or first study is chosen.
click 800 900; key ctrl+a; pause 1.5; shot 05-open-study; key Return; pause 10; shot 06-study

# "Go to time" typed after a click right of the field's digits.
click $timeField 79; typed "0815"; key Return; pause 1.5; shot 07-goto

# Arrhythmias: kinds clicked with the mouse, an event clicked.
click $menuView 8; click 190 119; pause 2; shot 08-arrhythmias
click 113 143; pause 1; shot 09-bigeminies
click 110 115; pause 1; click $listX 143; pause 1; shot 10-couplet-event

# The average beat, then the report, the study data with a remark, the PDF.
click $menuView 8; click 190 141; pause 3; shot 11-average
click 1500 300; key F9; pause 6; shot 12-report
key F2; pause 1.5; click 927 661; typed "Control"; shot 13-study-data; click 972 710; pause 6; shot 14-report-remark
click $menuFile 8; click 80 97; pause 1.5; shot 15-save-as; typed "$PASS_DIR/report"; key Return; pause 8
click 1500 300; key F9; pause 2; shot 16-report-left
echo "ui-pass: pictures in $PASS_DIR/shots, report $(ls "$PASS_DIR"/report*.pdf 2>/dev/null || echo missing)"
