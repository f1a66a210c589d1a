# The study's data in a technician's hands, with real X input and in any
# language: the clicks inside dialogs are offsets in their fixed layouts, the
# menus are reached by their first item and the keyboard. Sourced by pass.sh
# with the workstation running over the two-study database of the tests
# (study 1 processed with one pause, study 2 acquired, one patient each) and
# DATA_RECORDINGS holding a recording cut short.
#   - a cut recording is imported: it says how much the file holds;
#   - it is processed over a selection: the dialog says what is left out;
#   - the study data show the analysed span beside the length;
#   - a pause of study 1 is deleted, the study closed and opened: still gone;
#   - the patient of a study is not deleted: the message names its studies.

fileMenu() { click 20 8; }      # the first menu, whatever its word
importRecordings() { fileMenu; click 60 165; key Right; key Return; }
openStudy() { key ctrl+a; sized 560 360; }
yes() { key shift+Tab; key space; } # Yes left of the default No

# 1. The cut recording.
importRecordings; w=$(sized 463 280)
clickin "$w" 73 20; pause 1.5; typed "$DATA_RECORDINGS"; key Return; pause 1
clickin "$w" 100 52; clickin "$w" 329 259; pause 2; shot 30-import-cut-acquire
key Return; pause 6; shot 31-import-cut-told
key Return; pause 1; shot 32-process-question
key Return; pause 2 # Yes is the question's default
w=$(sized 672 464); shot 33-preprocess; clickin "$w" 416 40
w=$(sized 672 484); shot 34-process-24h
clickin "$w" 612 141; pause 1; shot 35-process-selection-left-out
clickin "$w" 354 34
for _ in $(seq 1 30); do sleep 2; sized 672 484 >/dev/null 2>&1 || break; done
pause 2; shot 36-import-cut-ended; key Return; pause 1
w=$(sized 463 280); clickin "$w" 417 259; pause 1

# 2. Study 1: a pause deleted, the study closed and opened again.
openStudy >/dev/null; shot 40-open-study; key Home; key Return; pause 8; shot 41-study-1
click "$ARRHYTHMIA_TOOL" 40; pause 2; shot 42-arrhythmias
