# Reprocessing a study with a correction made and its conclusion typed but
# not saved, with real X input. Sourced by pass.sh (PASS_STEPS=reprocess)
# with REPROCESS_RECORDINGS holding one folder with one recording:
#   a/sel100.hol  wfdb2holter.py ../shared/data/qtdb/sel100 ...
# and checks, picture by picture and in the database:
#   - Study › Reprocess, Yes: the question about the conclusion comes before
#     anything is stored; Cancel (Esc) keeps the window with its conclusion
#     typed and the study stored processed;
#   - Study › Reprocess again, Yes, then No: the window closes, the study is
#     stored acquired with its beats and classes dropped (no copy and no
#     notice: the technician asked for it) and the pre-processing comes up;
#     processed again, the window opens with the false beat's mark gone.
# The positions are those of the English interface.

importFrom "$REPROCESS_RECORDINGS/a" 130-process-sel100
db=$PASS_DIR/bin/HOLTER.DB
stored() { grep -o "<status>[A-Z_]*" "$db/STUDIES" "$db/00000001.study" | sed 's/.*<status>//' | tr '\n' ' '; }
# Study › Reprocess, and Yes to its warning.
reprocess() { click 77 8; pause 1; click 115 73; pause 1; box >/dev/null; key "$PASS_YES"; pause 1.5; }

# The study opened; a beat marked false; the conclusions view, a text typed.
click 800 900; key ctrl+a; pause 2; key Home; key Return; pause 8
click 692 276 3; click 754 330; pause 1
click 438 41; pause 2; click 600 300; typed "Sinus rhythm, one false beat removed."
shot 131-conclusion-typed

# 1. Reprocess, Yes: the conclusion's question first; Cancel keeps it all.
reprocess; shot 132-conclusion-question
echo "ui-pass: stored at the question: $(stored)"
box >/dev/null; key Escape; pause 1; front; shot 133-kept-open
echo "ui-pass: stored after Cancel: $(stored)"

# 2. Reprocess, Yes, No: the window goes, the pre-processing comes up.
reprocess; box >/dev/null; key alt+n; pause 3; shot 134-pre-processing
echo "ui-pass: stored for the processing: $(stored); beats $(stat -c %s "$db/00000001.beats") bytes;" \
  "copies aside: $(ls "$db" | grep -c '\.bad' || true)"
p=$(sized - 464); clickin "$p" 416 40; pause 3; sized - 484 >/dev/null; pause 1; key Return
for _ in $(seq 1 60); do
  sleep 2
  xdotool search --onlyvisible --name 'Procesamiento de ECG|ECG processing|Elaborazione ECG|Processamento do ECG' >/dev/null 2>&1 || break
done
pause 4; shot 135-processed-again
echo "ui-pass: stored after the processing: $(stored)"
