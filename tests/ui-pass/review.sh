# The study window's review in a technician's hands, with real X input and in
# any language. Sourced by pass.sh (PASS_STEPS=review) with REVIEW_RECORDINGS
# holding three folders, each with one recording:
#   a105/m105.hol     wfdb2holter.py ../shared/data/mitdb/105 ... --rate 250
#   b119/m119x49.hol  the same of 119 with --repeat 49 (24 h 30 min)
#   c0133/sele0133.hol the same of ../shared/data/qtdb/sele0133
# and checks, picture by picture:
#   - the processing dialog proposes the span that holds a recording longer
#     than 24 hours, and the report labels the hours analysed;
#   - the ST histograms keep to the bulk of the levels, their labels apart;
#   - the manual ST measurement shows the levels before it starts, names the
#     leads, asks before writing an implausible level and tells what changed;
#   - a typed conclusion is asked about before the report is made, and the
#     report carries it;
#   - a click on the strip selects the beat whose mark is nearest.

importFrom "$REVIEW_RECORDINGS/a105" 60-process-105
importFrom "$REVIEW_RECORDINGS/b119" 61-process-24h30-proposes-48
importFrom "$REVIEW_RECORDINGS/c0133" 62-process-sele0133
shot 63-imported

# 1. sele0133 (the last study): the ST histograms of the graphics view
# (tool bar), their range and labels.
click 800 900; key ctrl+a; pause 2; key End; key Return; pause 8
click 303 41; pause 3; shot 64-st-histograms

# 2. Study > Recompute ST measurements (the menu after File, its last item):
# the levels shown before it starts, under the leads' names; V3's J
# caliper moved onto the R wave with "J point": the level turns red, Start
# asks, Enter (No) writes nothing; back to "ST point", Start: what changed.
# The reference's radio buttons follow their label's width.
case $language in
  it) pointST=290 pointJ=375 ;;
  *) pointST=181 pointJ=266 ;;
esac
front; key "$PASS_FILE"; key Right; key Up; key Return; pause 3
d=$(sized - 442); o=$(origin "$d"); cropped 65-st-dialog $o 640 442
clickin "$d" "$pointJ" 68
clickin "$d" 333 135; xdotool click --repeat 18 --delay 200 1; pause
cropped 66-st-implausible $o 640 442
clickin "$d" 400 31; box >/dev/null; shot 67-st-asked; key Return; pause 1
cropped 68-st-nothing-written $o 640 442
clickin "$d" "$pointST" 68; clickin "$d" 400 31; sleep 5; box >/dev/null; shot 69-st-told; key Return; pause 2

# 3. The conclusions view (tool bar), a text typed, F9: asked; Yes saves,
# and page 1 of the report (whole page) carries it.
front; click 438 41; pause 2; click 600 300; typed "Ritmo sinusal. ST en V3."
key F9; pause 2; box >/dev/null; shot 70-conclusion-asked
key "$PASS_YES"; pause 8; front; click 20 83; pause 2; shot 71-report-conclusion

# 4. m105 (the first study) at 08:20: two marks 0.24 s apart at 08:20:08;
# a click right of the first mark but nearer the second selects the
# second's beat (RR 0,22), one nearer the first selects the first's.
key ctrl+a; pause 2; key Home; key Return; pause 8
click 276 79; typed "0820"; key Return; pause 2; shot 72-strip
click 1129 346; cropped 73-click-near-second 1040 90 560 240
click 1110 346; cropped 74-click-near-first 1040 90 560 240

# 5. m119x49 (the second study), processed over the proposed 48 h: the
# report's pages 1 and 2 label the hours analysed.
key ctrl+a; pause 2; key Home; key Down; key Return; pause 8
key F9; pause 10; click 20 83; pause 2; shot 75-report-24h30-page1
click 297 83; pause 2; shot 76-report-24h30-page2
