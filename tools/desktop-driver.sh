# Drives Kafran and stand-in browsers on a display and session bus, as a person would:
# xdotool keys for Kafran, the session bus for looking at the browsers.
# Sourced by the end-to-end tests, the tour and the screenshots; a script calls
# on_own_desktop first, and everything after it runs on a display and bus of its own.

readonly tools_folder=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$tools_folder/keyboard-driver.sh"
source "$tools_folder/bus-names.sh"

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

# Ends Kafran, every browser on the bus, the bus watch and the page server, and removes
# the work folder: for a trap.
end_everything() {
  kill "${kafran_pid:-}" "${bus_watch_pid:-}" "${page_server_pid:-}" $(browser_pids 2>/dev/null) \
    2>/dev/null || true
  [ -z "${work_folder:-}" ] || rm -rf "$work_folder"
}

# Serves the work folder's pages on a free port of 127.0.0.1 (a browser window may not be
# sent to a file address); sets page_server_pid and page_port. Once, before served_page.
start_page_server() {
  mkdir -p "$work_folder/pages"
  python3 -u -m http.server --bind 127.0.0.1 --directory "$work_folder/pages" 0 \
    >"$work_folder/pages.log" 2>&1 &
  page_server_pid=$!
  wait_for grep -qs ' port [0-9]' "$work_folder/pages.log" || fail "the page server never started"
  page_port=$(sed -n 's/.* port \([0-9]*\) .*/\1/p' "$work_folder/pages.log" | head -n 1)
}

# A page whose title names it, served by the page server; prints its address.
served_page() {
  printf '<!DOCTYPE html><title>%s</title><h1>%s</h1>\n' "$1" "$1" >"$work_folder/pages/$1.html"
  echo "http://127.0.0.1:$page_port/$1.html"
}

# The process ids of the browsers on the bus, in no particular order; none is no error.
browser_pids() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.ListNames | { grep -o "\"$bus_instance_prefix[0-9]*\"" || true; } |
    sed "s/\"$bus_instance_prefix\([0-9]*\)\"/\1/" | sort -n
}

browser_count() { browser_pids | wc -l; }

# One property of the browser window that owns this bus name (the stand-in's or the
# Chromium bridge's), as its value only.
window_get() {
  dbus-send --session --print-reply=literal --dest="$1" "$bus_browser_path" \
    org.freedesktop.DBus.Properties.Get string:"$bus_browser_interface" string:"$2" |
    sed -E 's/^ *variant *//; s/^ *(int32|int64|boolean) *//'
}

# Sets a property of the browser window that owns this bus name: name, property, type
# (int32, boolean, ...), value.
window_set() {
  dbus-send --session --print-reply --dest="$1" "$bus_browser_path" \
    org.freedesktop.DBus.Properties.Set string:"$bus_browser_interface" string:"$2" \
    variant:"$3":"$4" >/dev/null
}

# One property of the stand-in browser with this process id, as its value only.
browser_get() { window_get "$bus_instance_prefix$1" "$2"; }

# The named properties of the browser with this process id, their values on one line
# apart by spaces, read in one bus call.
browser_get_all() {
  local pid=$1
  shift
  dbus-send --session --print-reply --dest="$bus_instance_prefix$pid" "$bus_browser_path" \
    org.freedesktop.DBus.Properties.GetAll string:"$bus_browser_interface" |
    awk -v wanted="$*" '
      /^ *string "/ && name == "" { name = $0; sub(/^ *string "/, "", name); sub(/"$/, "", name); next }
      /^ *variant / && name != "" {
        value = $0; sub(/^ *variant +[a-z0-9]+ /, "", value); sub(/^"/, "", value); sub(/"$/, "", value)
        values[name] = value; name = ""
      }
      END {
        count = split(wanted, names, " ")
        for (i = 1; i <= count; i++) printf "%s%s", values[names[i]], (i < count ? " " : "\n")
      }'
}

browser_set() { window_set "$bus_instance_prefix$1" "$2" "$3" "$4"; }

# "address left top width height" of a browser.
browser_state() { browser_get_all "$1" LocationURL Left Top Width Height; }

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
  wait_for dbus-send --session --print-reply --dest="$bus_instance_prefix$pid" "$bus_browser_path" \
    org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1 || fail "browser $pid never came on the bus"
  browser_set "$pid" Width int32 "$width"
  browser_set "$pid" Height int32 "$height"
  browser_set "$pid" Left int32 "$left"
  browser_set "$pid" Top int32 "$top"
  echo "$pid"
}

# Keeps a log of the reads of all of a browser's properties at once (GetAll, one per
# window in a refresh), for an action whose only effect outside Kafran is reading them;
# returns once the log is kept.
watch_bus() {
  bus_log="$work_folder/bus.log"
  dbus-monitor --session \
    "type='method_call',interface='org.freedesktop.DBus.Properties',member='GetAll'" \
    >"$bus_log" 2>&1 &
  bus_watch_pid=$!
  # The bus confirms a monitor by taking its name away again.
  wait_for grep -q 'member=NameLost' "$bus_log" || fail "the bus watch never started"
}

# How many windows were read whole since the watch began.
bus_reads() { grep -c 'member=GetAll' "$bus_log" || true; }

# Presses "Odśwież listę" and waits until Kafran has read this many windows over the bus:
# a refresh shows nothing outside Kafran but those reads (watch_bus first).
refresh_windows() {
  local reads=$(($(bus_reads) + $1))
  press refresh
  await "the refresh to read $1 windows" bus_reads_reach "$reads"
}
bus_reads_reach() { [ "$(bus_reads)" -ge "$1" ]; }

# Starts Kafran and waits until its window stands centred on the screen, framed by the
# window manager where there is one, and holds the keyboard. Sets kafran_pid,
# kafran_window, and the page and control that have the keyboard's focus.
start_kafran() {
  QT_QPA_PLATFORM=xcb "$1" >/dev/null 2>&1 &
  kafran_pid=$!
  kafran_window=
  wait_for find_kafran_window || fail "Kafran's window never appeared"
  read -r screen_width screen_height < <(xdpyinfo |
    sed -n 's/^ *dimensions: *\([0-9]*\)x\([0-9]*\) .*/\1 \2/p')
  await_equal "the distance (x y) of Kafran's frame from the centre of the screen" "0 0" \
    kafran_off_centre
  # A window manager gives a new window the keyboard itself; a bare display leaves it
  # where the pointer is.
  if [ -n "${KAFRAN_WINDOW_MANAGER:-}" ]; then
    await "Kafran's window to become the active window" kafran_active
  else
    keyboard_to_kafran
  fi
  kafran_page=restore
  kafran_focus='tabs'
}

# How far Kafran's frame stands from the centre of the screen, or that a window manager
# has not framed it yet.
kafran_off_centre() {
  local left top width height
  if [ -n "${KAFRAN_WINDOW_MANAGER:-}" ] &&
    ! xprop -id "$kafran_window" _NET_FRAME_EXTENTS | grep -q ' = '; then
    echo "no frame from $KAFRAN_WINDOW_MANAGER"
    return 0
  fi
  read -r left top width height < <(x11_frame "$kafran_window")
  echo "$((left - (screen_width - width) / 2)) $((top - (screen_height - height) / 2))"
}

kafran_active() { [ "$(xdotool getactivewindow 2>/dev/null)" == "$kafran_window" ]; }

find_kafran_window() {
  kafran_window=$(xdotool search --onlyvisible --pid "$kafran_pid" --name '^Kafran - ' 2>/dev/null |
    head -n 1)
  [ -n "$kafran_window" ]
}

expect_kafran_running() {
  kill -0 "$kafran_pid" 2>/dev/null || fail "Kafran ended $1"
}

quit_kafran() {
  kill "$kafran_pid"
  wait "$kafran_pid" 2>/dev/null || true
}

# The windows Kafran shows beside its main window: its message boxes.
message_boxes() {
  local window
  for window in $(xdotool search --onlyvisible --pid "$kafran_pid" 2>/dev/null); do
    [ "$window" == "$kafran_window" ] || echo "$window"
  done
}

message_box_open() { [ -n "$(message_boxes)" ]; }

# Fails when Kafran shows a message box, naming its caption, and keeps a picture of it in
# the folder message_box_pictures names, where a script names one.
expect_no_message_box() {
  local box picture=
  box=$(message_boxes | head -n 1)
  [ -n "$box" ] || return 0
  if [ -n "${message_box_pictures:-}" ]; then
    picture="$message_box_pictures/message-box-$box.png"
    mkdir -p "$message_box_pictures"
    import -window "$box" "$picture" 2>/dev/null || picture=
  fi
  fail "a message box \"$(xdotool getwindowname "$box")\" is open $1${picture:+ (see $picture)}"
}
