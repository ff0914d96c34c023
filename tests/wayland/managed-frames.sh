#!/usr/bin/env bash
# The managed Chromium (the bridge's) or the stand-in browser on a compositor's XWayland,
# as a Wayland session runs them. Three windows with the same title are written over the
# bus at rectangles and moved again:
# - under GNOME Shell and KWin, which place X11 windows where they ask, every frame read
#   over the bus and every frame the compositor shows must be the visible frame asked for
#   (never the shadow Chromium draws around it), twice, the second time from a maximised
#   window too;
# - under sway and weston, which do not, every read and write of the browser's frame must
#   answer the Polish NoPlacement error, and a write leave the windows as they stood; the
#   address is read as anywhere.
# Arguments: the compositor (gnome, kwin, sway, weston), the browser (chromium or
# stand-in), the kafran program (with the stand-in's drive C beside it), the bridge, the
# GNOME Shell extension's folder, the tools folder.
set -euo pipefail
shopt -s inherit_errexit

compositor=$1
browser=$2
program=$3
bridge=$4
shell_extension=$5
source "$6/desktop-driver.sh"
source "$6/chromium-driver.sh"
source "$6/user-browser-driver.sh"
source "$6/wayland-desktop.sh"

make_work_copy "$program"
# On a failure, the stand-ins' last words, which tell why one left the bus.
stand_in_words() {
  [ "$1" -ne 0 ] && [ -s "$work_folder/stand-in.log" ] || return 0
  echo "The last words of the stand-in browsers:" >&2
  tail -n 20 "$work_folder/stand-in.log" >&2
}
trap 'stand_in_words $?; end_bridge; end_wayland_desktop; end_everything' EXIT
start_wayland_desktop "$compositor" "$work_folder/desktop" "$shell_extension" x11
internet_explorer="$work_folder/drive_c/Program Files/Internet Explorer"
start_page_server
page=$(served_page jednakowa)
[ "$browser" != chromium ] || start_bridge "$bridge"

# Chromium keeps its windows at least 500 pixels wide. GNOME keeps an X11 window whole on
# the screen and below its top bar (32 pixels here; a fresh Debian's fonts made it reach
# y 69), KWin keeps it whole on the screen: these fit, so what is asked is where each
# stands.
rounds=(
  "40 120 640 480|100 140 560 420|600 500 600 460"
  "700 140 560 420|120 520 800 460|0 200 640 480"
)
places_taken=true
[ "$compositor" != sway ] && [ "$compositor" != weston ] || places_taken=false

# Opens a window of the browser at the page, with the size given where the desktop takes
# places; prints its bus name.
open_window() {
  local width=$1 height=$2 name
  if [ "$browser" == chromium ]; then
    name=$(launch_chromium_window "$internet_explorer/iexplore.exe" "$page")
  else
    QT_QPA_PLATFORM=xcb "$internet_explorer/iexplore-window" "$page" >>"$work_folder/stand-in.log" 2>&1 &
    name=$bus_instance_prefix$!
    wait_for dbus-send --session --print-reply --dest="$name" "$bus_browser_path" \
      org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1 || fail "$name never came on the bus"
  fi
  if "$places_taken"; then
    window_set "$name" Width int32 "$width"
    window_set "$name" Height int32 "$height"
  fi
  echo "$name"
}

# Where the desktop takes places, each is written after the size.
names=()
IFS='|' read -r -a rectangles <<<"${rounds[0]}"
for rectangle in "${rectangles[@]}"; do
  read -r left top width height <<<"$rectangle"
  names+=("$(open_window "$width" "$height")")
  if "$places_taken"; then
    window_set "${names[-1]}" Left int32 "$left"
    window_set "${names[-1]}" Top int32 "$top"
  fi
done
# The compositor's frames of the browser's windows: Chromium's process draws them all,
# and the stand-ins are the only windows there.
drawn_by=
[ "$browser" != chromium ] || drawn_by=$(pgrep -o -f -- "--user-data-dir=$chromium_profile")

frame_of() {
  echo "$(window_get "$1" Left) $(window_get "$1" Top) $(window_get "$1" Width)" \
    "$(window_get "$1" Height)"
}
bus_frames() {
  local name
  for name in "${names[@]}"; do frame_of "$name"; done | sort
}

# "left top width height" of every X11 window the browser draws (Chromium's process, or
# each stand-in's), as the X server has it.
x11_frames() {
  local pid id pids=("$drawn_by")
  [ -n "$drawn_by" ] || pids=("${names[@]#"$bus_instance_prefix"}")
  for pid in "${pids[@]}"; do
    for id in $(xdotool search --pid "$pid" --onlyvisible 2>/dev/null); do
      xwininfo -id "$id" | awk '
        /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
        /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 }
        END { print x, y, w, h }'
    done
  done | sort
}

if ! "$places_taken"; then
  expected_text="Ten pulpit ($compositor, Wayland) nie pozwala programom X11"
  for name in "${names[@]}"; do
    address_of() { window_get "$name" LocationURL; }
    await_browser_equal "the address $name shows" "$page" address_of
    for property in Left Top Width Height; do
      answer=$(window_get "$name" "$property" 2>&1) && fail "$compositor gave $property: $answer"
      grep -q "NoPlacement: $expected_text" <<<"$answer" ||
        fail "the $property read did not say why: $answer"
    done
    # Kafran's four writes: each answers why (the first edge written starts from a read
    # of the frame), and no window takes a size from them. Their places are not compared:
    # a loaded weston may still be cascading windows that opened a moment ago.
    x11_sizes() { x11_frames | awk '{ print $3, $4 }' | sort; }
    before=$(x11_sizes)
    [ -n "$before" ] || fail "no X11 window of the $browser to compare"
    read -r left top width height <<<"${rectangles[0]}"
    for edge in "Width $width" "Height $height" "Left $left" "Top $top"; do
      # shellcheck disable=SC2086 # the edge and its value
      answer=$(window_set "$name" ${edge% *} int32 ${edge#* } 2>&1) &&
        fail "$compositor took ${edge% *}"
      grep -q "NoPlacement: $expected_text" <<<"$answer" ||
        fail "the ${edge% *} written did not say why: $answer"
    done
    expect_equal "the sizes of the $browser's X11 windows after the refused writes" "$(x11_sizes)" \
      "$before"
  done
  echo "Under $compositor every read and write of the $browser's frames said why it cannot be."
  exit 0
fi

# Asks the window manager to maximise the X window, as its title bar's button would
# (_NET_WM_STATE); xdotool has no word for it.
maximise_x11_window() {
  python3 - "$1" <<'PYTHON'
import ctypes, sys
xlib = ctypes.CDLL("libX11.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XInternAtom.restype = ctypes.c_ulong
xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
xlib.XDefaultRootWindow.restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                            ctypes.c_void_p]
display = ctypes.c_void_p(xlib.XOpenDisplay(None))
if not display:
    sys.exit("cannot open the display")
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("message", ClientMessage), ("pad", ctypes.c_long * 24)]
event = Event()
message = event.message
message.type, message.send_event, message.display = 33, 1, display  # ClientMessage
message.window, message.format = int(sys.argv[1]), 32
message.message_type = xlib.XInternAtom(display, b"_NET_WM_STATE", 0)
message.data[0] = 1  # add
message.data[1] = xlib.XInternAtom(display, b"_NET_WM_STATE_MAXIMIZED_VERT", 0)
message.data[2] = xlib.XInternAtom(display, b"_NET_WM_STATE_MAXIMIZED_HORZ", 0)
message.data[3] = 1
substructure = (1 << 19) | (1 << 20)
xlib.XSendEvent(display, xlib.XDefaultRootWindow(display), 0, substructure, ctypes.byref(event))
xlib.XFlush(display)
PYTHON
}

for round in "${!rounds[@]}"; do
  IFS='|' read -r -a rectangles <<<"${rounds[round]}"
  if [ "$round" -gt 0 ]; then
    # The managed Chromium's windows are maximised first: they show no shadow then, and
    # take one again once the write makes them normal.
    if [ "$browser" == chromium ]; then
      maximise_all() {
        for id in $(xdotool search --pid "$drawn_by" --onlyvisible); do maximise_x11_window "$id"; done
      }
      maximise_all
      # A loaded KWin may drop the request of a window it was still mapping: every
      # twentieth look (about a second) asks the windows again.
      looks=0
      maximised() {
        [ "$(bus_frames | awk '$3 == 1280' | wc -l)" -eq "${#names[@]}" ] && return 0
        looks=$((looks + 1))
        if [ $((looks % 20)) -eq 0 ]; then maximise_all; fi
        return 1
      }
      wait_for maximised || fail "Chromium's windows were not maximised: $(bus_frames)"
    fi
    for index in "${!names[@]}"; do
      read -r left top width height <<<"${rectangles[index]}"
      window_set "${names[index]}" Width int32 "$width"
      window_set "${names[index]}" Height int32 "$height"
      window_set "${names[index]}" Left int32 "$left"
      window_set "${names[index]}" Top int32 "$top"
    done
  fi
  expected=$(printf '%s\n' "${rectangles[@]}" | sort)
  await_browser_equal "the frames read over the bus" "$expected" bus_frames
  await_browser_equal "the frames $compositor shows" "$expected" compositor_frames "$drawn_by"
done
echo "The $browser's visible frames went where they were asked under $compositor, twice."
