# Closing two studies whose corrections the disk cannot take, and the HRV
# view of a recording whose last hour is short, with real X input and in
# any language. Sourced by pass.sh (PASS_STEPS=close, as root: the database
# sits on a 40 MB tmpfs that is filled to the last block) with
# CLOSE_RECORDINGS holding two folders, each with one recording:
#   a/m100x2.hol  wfdb2holter.py ../shared/data/mitdb/100 ... --rate 250 --repeat 2
#                 (1 h 0 min 11 s: its second hour holds 11 s of beats)
#   b/sel100.hol  wfdb2holter.py ../shared/data/qtdb/sel100 ...
# and checks, picture by picture:
#   - the HRV view of m100x2: the second hour prints "-" in the table; in
#     the charts its SDNN, once clicked, reads its time alone; the 5-minute
#     band powers of 09:00, 11 s of beats, have no bar; the awake and asleep
#     spectra, without beats, draw nothing;
#   - a beat marked false in each study on the full disk, each told;
#   - quitting with the first study's window in front: the question about
#     the second comes with the second's window in front, No; then the
#     first's with the first's, Cancel; the disk freed, quitting stores it.

importFrom "$CLOSE_RECORDINGS/a" 110-process-m100x2
importFrom "$CLOSE_RECORDINGS/b" 111-process-sel100

# markFalse X Y: the strip's beat under X Y marked false from its menu (the
# third item), the message about it shot as SHOT, then closed.
markFalse() {
  click "$1" "$2" 3; click $(($1 + 62)) $(($2 + 54)); pause 2; shot "$3"
  box >/dev/null; key Return; front
}

# 1. m100x2 (the first study): the HRV view (tool bar) as tables, time and
# frequency charts; the SDNN chart clicked in the second hour.
click 800 900; key ctrl+a; pause 2; key Home; key Return; pause 8
click 527 41; pause 3; shot 112-hrv-table
click 76 305; pause 2; click 1000 173; pause 1; shot 113-hrv-time
click 76 385; pause 2; shot 114-hrv-frequency

# 2. sel100 (the second study) opened; the disk filled; a beat of each
# study marked false, the first study's window last, so it is in front.
click 800 900; key ctrl+a; pause 2; key Home; key Down; key Return; pause 8
db=$PASS_DIR/bin/HOLTER.DB
fallocate -l $(($(df -B1 --output=avail "$db" | tail -1) - 4096)) "$db/fill"
markFalse 703 300 115-second-not-stored
key ctrl+Tab; pause 2
markFalse 803 830 116-first-not-stored
shot 117-first-in-front

# 3. File > Exit: the second study's question in front of its window, No;
# the first's in front of its own, Cancel (Esc): the program stays.
key "$PASS_FILE"; key "$PASS_EXIT"; pause 2; shot 118-quit-asks-second
box >/dev/null; key alt+n; pause 2; shot 119-quit-asks-first
box >/dev/null; key Escape; pause 1; front; shot 120-first-kept

# 4. The disk freed, File > Exit again: stored, nothing asked, the program
# ends.
rm "$db/fill"
key "$PASS_FILE"; key "$PASS_EXIT"; pause 3; shot 121-quit-stored
if xdotool search --onlyvisible --name "^$PASS_TITLE" >/dev/null 2>&1; then
  echo "ui-pass: the program is still up"
else
  echo "ui-pass: the program ended"
fi
