# The report left and the context menus opened from the keyboard, in a
# technician's hands with real X input and in any language. Sourced by
# pass.sh (PASS_STEPS=keys) with KEYS_RECORDINGS holding one folder:
#   a208/m208.hol  wfdb2holter.py ../shared/data/mitdb/208 ... --rate 250
# and checks, picture by picture:
#   - the morphology view with the strip and the beat panel, the report
#     (F9), then the morphology tool button: the view as it was, strip and
#     panel included; the same with F9 pressed again;
#   - the Menu key and Shift+F10 open the beat grid's menu on its selected
#     cell, the class grid's on its selected class, the strip's at its
#     selected beat, the pauses list's on its current row; Esc closes each.
# The grids' cells are 50 pixels wide and 100 high.

importFrom "$KEYS_RECORDINGS/a208" 100-process-208
click 800 900; key ctrl+a; pause 2; key Home; key Return; pause 8

# 1. The morphology view (tool bar), the report (F9), the morphology button;
# then F9 twice.
click 167 41; pause 3; shot 101-morphology
key F9; pause 10; shot 102-report
click 167 41; pause 3; shot 103-report-left-by-the-button
key F9; pause 10; key F9; pause 3; shot 104-report-left-by-f9

# 2. The beat grid: its third cell clicked, the Menu key; Esc, Shift+F10;
# the keyboard moves into the menu. The class grid: its second cell by the
# arrow key, Shift+F10.
click 699 150; key Menu; pause 1; cropped 105-beat-grid-menu-key 500 60 600 400
key Escape; front; key shift+F10; pause 1; key Down; cropped 106-beat-grid-shift-f10 500 60 600 400
key Escape; front; click 236 150; key Down; key shift+F10; pause 1; cropped 107-class-grid-shift-f10 180 60 600 500
key Escape; front

# 3. The strip: a beat clicked, the Menu key.
click 700 850; key Menu; pause 1; shot 108-strip-menu-key
key Escape; front

# 4. The arrhythmia view (tool bar), the pauses, a row (right of the tree,
# which the Spanish captions widen), Shift+F10.
click 212 41; pause 2; click 115 213; pause 1.5; click 520 101; key shift+F10; pause 1; shot 109-pauses-shift-f10
key Escape; front
