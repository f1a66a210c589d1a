# Helpers for driving the workstation with real X input (xdotool) under Xvfb.
# Sourced by pass.sh; not part of CTest.
#   PASS_DIR   scratch folder: the program's copy, its database, HOME, shots
#   DISPLAY    the virtual display
#   PASS_TITLE the program's name, the title of its message boxes
#   PASS_MAIN  the main window's id

shot() { # shot NAME: the whole screen as PASS_DIR/shots/NAME.png
  if command -v xwd >/dev/null; then
    xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$PASS_DIR/shots/$1.png"
  else
    import -window root "$PASS_DIR/shots/$1.png"
  fi
}
pause() { sleep "${1:-0.7}"; }
key() { xdotool key --delay 120 "$@"; pause; }
typed() { xdotool type --delay 90 "$1"; pause; }
click() { # click X Y [button]: absolute screen position
  xdotool mousemove --sync "$1" "$2" click "${3:-1}"; pause
}
dclick() { xdotool mousemove --sync "$1" "$2" click --repeat 2 --delay 80 1; pause; }
# The window whose title matches, waiting for it up to 20 s.
window() {
  local id
  for _ in $(seq 1 40); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.5
  done
  return 1
}
# Position of a window's top-left corner (inside the frame) as "X Y".
origin() { xdotool getwindowgeometry --shell "$1" | awk -F= '/^X=/{x=$2}/^Y=/{y=$2}END{print x, y}'; }
# click inside window W at (dx, dy) from its top-left corner.
clickin() {
  local o; o=$(origin "$1"); set -- "$1" "$2" "$3" "${4:-1}" $o
  xdotool mousemove --sync $(( $5 + $2 )) $(( $6 + $3 )) click "$4"; pause
}
# The visible window of a client size WxH (the dialogs have fixed sizes), waiting
# for it up to 20 s. W "-" takes any width: some dialogs widen with their
# language's captions.
sized() {
  local id geometry
  for _ in $(seq 1 40); do
    for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
      geometry=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null | tr '\n' ' ')
      case "$1:$geometry" in "-:"*" HEIGHT=$2 "* | *"WIDTH=$1 HEIGHT=$2 "*) echo "$id"; return 0 ;; esac
    done
    sleep 0.5
  done
  echo "ui-pass: no window of $1x$2" >&2
  return 1
}
# The newest message box (titled with the program's name alone), given the
# keyboard: without a window manager no one focuses a new window.
box() {
  local id
  for _ in $(seq 1 40); do
    id=$(xdotool search --onlyvisible --name "^$PASS_TITLE\$" 2>/dev/null | grep -vx "${PASS_MAIN:-0}" | sort -n | tail -1)
    [ -n "$id" ] && { xdotool windowfocus --sync "$id"; pause 0.3; echo "$id"; return 0; }
    sleep 0.5
  done
  echo "ui-pass: no message box" >&2
  return 1
}
# cropped NAME X Y W H: a part of the screen, bigger to read.
cropped() { shot "$1"; pngtopnm "$PASS_DIR/shots/$1.png" | pnmcut "$2" "$3" "$4" "$5" | pnmtopng >"$PASS_DIR/shots/$1-part.png"; }
# The main window given the keyboard back (a closed box leaves it nowhere).
front() { xdotool windowfocus --sync "$PASS_MAIN"; pause 0.3; }

# importFrom FOLDER SHOT: File > Import, the folder typed, its only file,
# Import, Start, process now, Continue; SHOT of the processing dialog as
# proposed, then Start (Enter) and the end told.
importFrom() {
  local w p
  click 20 8; xdotool mousemove --sync 60 166; pause 1.2; click 340 166
  w=$(sized - 280)
  clickin "$w" 73 20; pause 1; typed "$1"; key Return; pause 1.5
  clickin "$w" 100 65; clickin "$w" 329 259; pause 2
  sized 600 420 >/dev/null; key Return; pause 4
  box >/dev/null; key "$PASS_YES"; pause 3
  p=$(sized - 464); clickin "$p" 416 40; pause 3
  p=$(sized - 484); pause 1; shot "$2"; key Return
  for _ in $(seq 1 120); do
    sleep 2
    xdotool search --onlyvisible --name 'Procesamiento de ECG|ECG processing|Elaborazione ECG|Processamento do ECG' >/dev/null 2>&1 || break
  done
  pause 2; box >/dev/null; key Return; pause 1
  clickin "$w" 417 259; pause 1
}
