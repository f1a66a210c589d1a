# What the study window does under a technician's hands, with real X input
# and in any language. Sourced by pass.sh (PASS_STEPS=behave) with
# BEHAVE_RECORDINGS holding two folders, each with one recording:
#   a208/m208.hol        wfdb2holter.py ../shared/data/mitdb/208 ... --rate 250
#                        (about 30 ventricular events a minute)
#   b200x48/m200x48.hol  the same of ../shared/data/mitdb/200 with --repeat 48
#                        (24 h 04 min)
# and checks, picture by picture:
#   - the morphology view's false beats: the grid's menu offers "Recuperar
#     latido" alone, also once the keyboard has gone into the menu, and
#     restores the marked beats at once;
#   - the ventricular events per minute keep their busiest minutes inside
#     the chart (the axis to 50), on the screen and in the report;
#   - the ECG button pressed with the report shown: the strip fills the
#     window, the beat panel beside it;
#   - 24 h 04 min processed over the proposed 48 h: the report's hourly
#     tables end at the 25th hour, no page of empty rows follows; the tables
#     view lists the same hours.
# The grids' cells are 50 pixels; a grid's menu opens at the click, its
# items 19 pixels apart.

importFrom "$BEHAVE_RECORDINGS/a208" 80-process-208
importFrom "$BEHAVE_RECORDINGS/b200x48" 81-process-24h04-proposes-48

# ctrlclick X Y: a click with Ctrl held, which marks a grid's cell.
ctrlclick() { xdotool mousemove --sync "$1" "$2" keydown ctrl click 1 keyup ctrl; pause; }

# 1. m208 (the first study), the morphology view (tool bar): the first
# beat of the first class marked false twice from the beat grid's menu
# (right click, its second item), then the false beats (the tree's last
# node).
click 800 900; key ctrl+a; pause 2; key Home; key Return; pause 8
click 167 41; pause 3; shot 82-morphology
for _ in 1 2; do click 599 150 3; click 675 181; pause 2; done
click 80 198; pause 2
# The first false beat's menu: Recuperar latido alone; still so once the
# keyboard moves into the menu. Esc closes it.
click 236 144 3; pause 1; cropped 83-false-beat-menu 180 90 420 200
key Down; cropped 84-false-beat-menu-keyboard 180 90 420 200
key Escape; front
# Both marked (Ctrl+click), the menu's last item: both back at once, the
# tree counts no false beat.
ctrlclick 236 144; ctrlclick 286 144
click 236 144 3; pause 1; cropped 85-marked-menu 180 90 420 200
click 313 198; pause 3; shot 86-restored

# 2. The graphics view (tool bar): the ventricular events per minute. (Esc
# first: a menu whose item was greyed out is still up.)
key Escape; front; click 303 41; pause 4; shot 87-graphics-ventricular

# 3. The report (F9), whole page, page 3: its ectopy charts; then the ECG
# button (tool bar, the first): the strip fills the window beside the beat
# panel.
key F9; pause 10; click 20 83; pause 2; click 297 83; pause 2; click 297 83; pause 2
shot 88-report-ventricular-chart
click 25 41; pause 3; shot 89-ecg-from-report

# 4. m200x48 (the second study), processed over the proposed 48 h: the
# report's page 2 (hourly tables to 08:00 of the next day), page 3 (the
# charts, no empty rows before them); the tables view.
key ctrl+a; pause 2; key Home; key Down; key Return; pause 10
key F9; pause 20; click 20 83; pause 2; click 297 83; pause 2; shot 90-report-24h04-page2
click 297 83; pause 2; shot 91-report-24h04-page3
click 348 41; pause 4; shot 92-tables-24h04
