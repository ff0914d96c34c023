# Drives Kafran and stand-in browsers on a display and session bus, as a person would:
# xdotool clicks and keys for Kafran, the session bus for looking at the browsers.
# Sourced by the end-to-end test, the tour and the screenshots; a script calls
# on_own_desktop first, and everything after it runs on a display and bus of its own.

readonly tools_folder=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Runs the calling script again, with these arguments, on a virtual display and a
# private session bus that end with it; returns at once when it already runs on them.
on_own_desktop() {
  [ -z "${KAFRAN_OWN_DESKTOP:-}" ] || return 0
  exec env -u DISPLAY -u DBUS_SESSION_BUS_ADDRESS KAFRAN_OWN_DESKTOP=1 \
    "$tools_folder/with-desktop" "$@"
}

# Stops the calling script, saying what to run first, when the program it was given is not
# there: called before on_own_desktop, so that nothing is started for nothing.
require_program() {
  [ ! -f "$1" ] || return 0
  echo "$(basename "$0"): there is no program at $1 yet. Build it first: ./run builds" \
    "a release into build/ (and starts it; close its window afterwards), or" \
    "cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build" >&2
  exit 1
}

# Copies the program into a fresh temporary folder, with the drive C of the folder it
# came from beside it, so that the copy reads and writes a configuration file of its own
# and still finds the stand-in browser. Sets work_folder; end_everything removes it.
make_work_copy() {
  work_folder=$(mktemp -d)
  cp "$1" "$work_folder/kafran"
  ln -s "$(dirname "$(realpath "$1")")/drive_c" "$work_folder/drive_c"
}

# Ends Kafran and every browser on the bus, and removes the work folder: for a trap.
end_everything() {
  kill "${kafran_pid:-}" $(browser_pids 2>/dev/null) 2>/dev/null || true
  [ -z "${work_folder:-}" ] || rm -rf "$work_folder"
}

readonly browser_prefix=pl.kafran.InternetExplorer.instance
readonly browser_path=/pl/kafran/InternetExplorer
readonly browser_interface=pl.kafran.InternetExplorer.WebBrowser2

# Where the controls are, inside the main window: the middle of each, from its design and
# the classic metrics of the tabs (a row 18 pixels high, the sheet 4 pixels inside the
# page's edge) and of the group box (its inside 15 pixels below its top).
readonly tab_save=(55 51)
readonly tab_restore=(175 51)
readonly button_close_all=(84 20)
readonly button_hide_bars=(248 20)
readonly button_refresh=(60 348)
readonly button_save=(172 348)
readonly field_save_as=(300 348)
readonly chooser_loaded=(110 96)
readonly button_delete=(251 96)
readonly button_open=(60 348)
readonly button_arrange=(172 348)

# Waits until the command succeeds, for up to about 20 seconds.
wait_for() {
  local attempt
  for attempt in $(seq 200); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  echo "gave up waiting for: $*" >&2
  return 1
}

# The process ids of the browsers on the bus, in no particular order; none is no error.
browser_pids() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.ListNames | { grep -o "\"$browser_prefix[0-9]*\"" || true; } |
    sed "s/\"$browser_prefix\([0-9]*\)\"/\1/" | sort -n
}

browser_count_is() { [ "$(browser_pids | wc -l)" -eq "$1" ]; }

# One property of the browser with this process id, as its value only.
browser_get() {
  dbus-send --session --print-reply=literal --dest="$browser_prefix$1" "$browser_path" \
    org.freedesktop.DBus.Properties.Get string:"$browser_interface" string:"$2" |
    sed -E 's/^ *variant *//; s/^ *(int32|int64|boolean) *//'
}

browser_set() {
  dbus-send --session --print-reply --dest="$browser_prefix$1" "$browser_path" \
    org.freedesktop.DBus.Properties.Set string:"$browser_interface" string:"$2" \
    variant:"$3":"$4" >/dev/null
}

# "address left top width height" of a browser.
browser_state() {
  echo "$(browser_get "$1" LocationURL) $(browser_get "$1" Left) $(browser_get "$1" Top)" \
    "$(browser_get "$1" Width) $(browser_get "$1" Height)"
}

# "left top width height" of a window's frame as the X server has it: the window's place
# on the screen widened by the frame extents its window manager announces (none without
# one). Told apart from what the browser itself reports, this is where the user sees it.
x11_frame() {
  local info x y width height left=0 right=0 top=0 bottom=0
  info=$(xwininfo -id "$1")
  x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
  width=$(sed -n 's/^ *Width: *//p' <<<"$info")
  height=$(sed -n 's/^ *Height: *//p' <<<"$info")
  if xprop -id "$1" _NET_FRAME_EXTENTS | grep -q ' = '; then
    read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.* = //; s/,//g')
  fi
  echo "$((x - left)) $((y - top)) $((width + left + right)) $((height + top + bottom))"
}

# Starts a stand-in browser at an address and moves it to a rectangle; prints its pid.
open_browser() {
  local program=$1 address=$2 left=$3 top=$4 width=$5 height=$6
  QT_QPA_PLATFORM=xcb "$program" "$address" >/dev/null 2>&1 &
  local pid=$!
  wait_for dbus-send --session --print-reply --dest="$browser_prefix$pid" "$browser_path" \
    org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1
  browser_set "$pid" Width int32 "$width"
  browser_set "$pid" Height int32 "$height"
  browser_set "$pid" Left int32 "$left"
  browser_set "$pid" Top int32 "$top"
  echo "$pid"
}

# Starts Kafran and waits for its window; sets kafran_pid and kafran_window.
start_kafran() {
  QT_QPA_PLATFORM=xcb "$1" >/dev/null 2>&1 &
  kafran_pid=$!
  kafran_window=
  wait_for find_kafran_window
  # The window is shown before it has painted; a click then could be lost.
  sleep 0.5
}

find_kafran_window() {
  kafran_window=$(xdotool search --onlyvisible --pid "$kafran_pid" --name '^Kafran - ' 2>/dev/null |
    head -n 1)
  [ -n "$kafran_window" ]
}

quit_kafran() {
  kill "$kafran_pid"
  wait "$kafran_pid" 2>/dev/null || true
}

# Clicks at a place inside the main window, given as two numbers. There is no window
# manager to keep Kafran above the browsers, so it is raised first, as a person would
# bring it to the front.
click_at() {
  xdotool windowraise "$kafran_window"
  xdotool mousemove --window "$kafran_window" "$1" "$2" click 1
  sleep 0.3
}

# Replaces the text of the field under the point with the given text.
type_into() {
  click_at "$1" "$2"
  xdotool key ctrl+a
  xdotool type --delay 20 "$3"
  sleep 0.2
}

# Chooses the entry at this position (from 1) in the chooser of saved sets.
choose_set() {
  click_at "${chooser_loaded[@]}"
  xdotool key Home
  local step
  for step in $(seq 2 "$1"); do xdotool key Down; done
  xdotool key Return
  sleep 0.3
}

# The windows Kafran shows beside its main window: its message boxes.
message_boxes() {
  local window
  for window in $(xdotool search --onlyvisible --pid "$kafran_pid" 2>/dev/null); do
    [ "$window" == "$kafran_window" ] || echo "$window"
  done
}

message_box_open() { [ -n "$(message_boxes)" ]; }
