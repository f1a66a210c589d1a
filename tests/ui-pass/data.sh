# The study's data in a technician's hands, with real X input and in any
# language: the clicks inside dialogs are offsets in their fixed layouts
# (found by their size), the menus are reached by their first item. Sourced
# by pass.sh with DATA_RECORDINGS holding a recording cut short and a study
# database beside the program.
#   - the cut recording is imported: it says how much the file holds;
#   - it is processed over a selection: the dialog says what is left out;
#   - the study data show the length the file holds and the analysed span;
#   - the patient of that study is not deleted: the message names the study;
#   - a pause deleted in the tests' processed study stays deleted after the
#     study is closed and reopened, in the views and the report.

importRecordings() { # File (the first menu) > Import (hovered) > the first entry
  click 20 8; xdotool mousemove --sync 60 166; pause 1.2; click 340 166
}

# 1. The cut recording: told before anything is stored, then processed over
# the dialog's selection.
importRecordings; w=$(sized - 280)
clickin "$w" 73 20; pause 1.5; typed "$DATA_RECORDINGS"; key Return; pause 1
clickin "$w" 100 65; clickin "$w" 329 259; pause 2; shot 30-import-cut-told
key Return; pause 1.5; key Return; pause 5; shot 31-process-question
key Return; pause 3
p=$(sized - 464); shot 32-preprocess; clickin "$p" 416 40; pause 2
p=$(sized - 484); shot 33-process-default
clickin "$p" 612 141; pause 1; shot 34-process-selection-left-out
clickin "$p" 354 34
for _ in $(seq 1 30); do sleep 2; sized - 484 >/dev/null 2>&1 || break; done
pause 2; shot 35-import-ended; key Return; pause 1
clickin "$w" 417 259; pause 1

# 2. The study opened (the last of the list); its data (the toolbar's
# study-data button).
click 800 900; key ctrl+a; pause 2; key End; key Return; pause 8; shot 40-study
click 677 41; s=$(sized 632 468); pause 1; shot 41-study-data-span

# 3. Its patient: Search..., the last patient's row (the cut recording's),
# Delete: refused, named.
clickin "$s" 216 252; l=$(sized 480 330); pause 1
clickin "$l" 100 38; key End; clickin "$l" 429 168; pause 1.5; shot 42-patient-refused
key Return; clickin "$l" 429 54; clickin "$s" 580 446; pause 1; shot 43-after

# 4. A pause deleted stays deleted after the study is closed and reopened:
# the cut study closed by the File menu's keys (its mnemonics do not move
# when the window is maximised) and the first, processed study opened; the
# arrhythmia view (tool bar), the pauses, the row's menu, Yes; the study
# closed and reopened; the report's summary.
pauses() { click 212 41; pause 2; click 115 213; pause 1.5; }
front; key "$PASS_FILE"; key "$PASS_CLOSE"; pause 2
key ctrl+a; pause 2; key Home; key Return; pause 8; pauses; shot 44-pauses
click 420 101 3; pause 1; key Down Return; box >/dev/null; shot 45-delete-question
key "$PASS_YES"; pause 2; shot 46-pause-deleted
front; key "$PASS_FILE"; pause 1; shot 47-file-menu; key "$PASS_CLOSE"; pause 2; shot 48-closed
key ctrl+a; pause 2; key Home; key Return; pause 8; pauses; shot 49-reopened-pauses
key F9; pause 8; shot 50-report
xdotool mousemove --sync 700 500 click --repeat 10 --delay 60 5; pause 1.5; shot 51-report-pauses
