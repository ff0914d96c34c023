# Drives the Chromium bridge and its windows, beside desktop-driver.sh (source that
# first): the session bus to set Chromium's windows up, X11 to look at them afterwards,
# apart from what Kafran and the bridge say. Sourced by the Chromium end-to-end test and
# the tour.

readonly chromium_prefix=${bus_browser_prefix}chromium

# Starts the bridge with a profile and a cache in the work folder, Chromium not yet
# started, with any further arguments as flags for Chromium; sets bridge_pid and returns
# once the bridge is on the bus. Its complaints, and Chromium's, go to KAFRAN_BRIDGE_LOG
# when that names a file.
start_bridge() {
  chromium_profile="$work_folder/chromium-profile"
  "$1" --profile "$chromium_profile" --cache "$work_folder/chromium-cache" --no-window \
    -- "${@:2}" >/dev/null 2>>"${KAFRAN_BRIDGE_LOG:-/dev/null}" &
  bridge_pid=$!
  wait_for bridge_on_bus
}

bridge_on_bus() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:$bus_bridge_name | grep -q 'boolean true'
}

# Ends the bridge, which ends Chromium, and waits for both: for a trap, before the work
# folder with the profile goes.
end_bridge() {
  [ -n "${bridge_pid:-}" ] || return 0
  kill "$bridge_pid" 2>/dev/null || true
  wait "$bridge_pid" 2>/dev/null || true
}

# Whether a Chromium of this bridge's profile runs.
chromium_runs() { pgrep -f -- "--user-data-dir=$chromium_profile" >/dev/null; }

# The bus names of Chromium's windows, in no particular order.
chromium_windows() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.ListNames | { grep -o "\"${chromium_prefix}[a-z0-9]*\"" || true; } |
    tr -d '"' | sort
}

chromium_count() { chromium_windows | wc -l; }

# Opens a Chromium window at an address through the stand-in's launcher, as Kafran
# would; prints its bus name once it is on the bus.
launch_chromium_window() {
  local launcher=$1 address=$2
  local before name
  before=$(chromium_windows)
  "$launcher" "$address"
  new_chromium_window() {
    name=$(comm -13 <(echo "$before") <(chromium_windows) | head -n 1)
    [ -n "$name" ]
  }
  wait_for new_chromium_window
  echo "$name"
}

# Opens a Chromium window at an address as launch_chromium_window does, and moves it to
# a rectangle; prints its bus name.
open_chromium_window() {
  local launcher=$1 address=$2 left=$3 top=$4 width=$5 height=$6
  local name
  name=$(launch_chromium_window "$launcher" "$address")
  window_set "$name" Width int32 "$width"
  window_set "$name" Height int32 "$height"
  window_set "$name" Left int32 "$left"
  window_set "$name" Top int32 "$top"
  echo "$name"
}

# Sends the front tab of the window that owns this bus name to an address.
window_navigate() {
  dbus-send --session --print-reply --dest="$1" "$bus_browser_path" "$bus_browser_interface.Navigate2" \
    string:"$2" >/dev/null
}

window_at() { [ "$(window_get "$1" LocationURL)" == "$2" ]; }

# With the tests' tab driver loaded (tests/chromium/tab-driver), waits until it answers
# the window's tab, which shows the page: the driver starts a while after Chromium.
wait_for_tab_driver() {
  local ping
  for ping in $(seq 100); do
    window_navigate "$1" "$2#kafran-ping-$ping"
    if wait_for_briefly window_at "$1" "$2#kafran-pong-$ping"; then
      window_navigate "$1" "$2"
      return 0
    fi
  done
  fail "the tab driver never answered"
}

wait_for_briefly() {
  local tries
  for tries in $(seq 10); do
    ! "$@" || return 0
    sleep 0.05
  done
  return 1
}

# Through the tab driver: opens a tab at the address in the window whose front tab shows
# the page, then brings the page's tab to the front again, so that the newest tab is not
# the one on screen.
open_tab_behind() {
  local name=$1 page=$2 address=$3
  # The addresses are the page server's, which need no escaping after the hash.
  window_navigate "$name" "$page#kafran-open=$address"
  wait_for window_at "$name" "$address" || fail "the tab driver opened no tab"
  window_navigate "$name" "$address#kafran-front=0"
  wait_for window_at "$name" "$page#kafran-open=$address" ||
    fail "the tab driver brought no tab to the front"
  window_navigate "$name" "$page"
  wait_for window_at "$name" "$page" || fail "the front tab did not go back to $page"
}

# "left top width height" of the X11 window that shows the page with this title, as the
# X server has it; nothing when there is no such window.
x11_chromium_window() {
  local id
  id=$(xdotool search --onlyvisible --name "^$1 - Chromium\$" 2>/dev/null | head -n 1)
  [ -n "$id" ] || return 0
  xwininfo -id "$id" | awk '
    /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
    /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 }
    END { print x, y, w, h }'
}

# Whether the X11 window that shows the page with this title stands at "left top width
# height".
x11_chromium_at() { [ "$(x11_chromium_window "$1")" == "$2" ]; }

# Whether a Chromium window shows the page with this title.
chromium_titled() { [ -n "$(x11_chromium_window "$1")" ]; }
