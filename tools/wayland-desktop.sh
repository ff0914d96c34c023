# Starts a Wayland compositor without a screen (GNOME Shell, KWin, sway or weston) at
# 1280x1024 on session and system buses of its own, in a folder of its own, and reads back
# where it shows the windows. Sourced after desktop-driver.sh (for wait_for and fail) by
# the tests that place browser windows under Wayland.
#   start_wayland_desktop <gnome|kwin|sway|weston> <folder> <GNOME Shell extension folder> [x11]
# exports the session's variables (WAYLAND_DISPLAY, DBUS_SESSION_BUS_ADDRESS,
# XDG_RUNTIME_DIR, XDG_SESSION_TYPE, XDG_CURRENT_DESKTOP, and SWAYSOCK for sway); with
# x11 the compositor runs XWayland as a desktop does, for the programs that stay on X11,
# and DISPLAY (and XAUTHORITY where the compositor asks for one) name it.
# end_wayland_desktop ends all of it, for a trap.

wayland_pids=()

end_wayland_desktop() {
  local pid
  for pid in "${wayland_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${wayland_pids[@]}"; do
    local deadline=$((SECONDS + 10))
    while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.05; done
    kill -KILL "$pid" 2>/dev/null || true
  done
  # A compositor that crashed on its way out (GNOME Shell does, now and then) leaves its
  # XWayland's lock and socket behind.
  if [ -n "${DISPLAY:-}" ] && [ -n "${xwayland_compositor_pid:-}" ] &&
    grep -qsx " *$xwayland_compositor_pid" "/tmp/.X${DISPLAY#:}-lock"; then
    rm -f "/tmp/.X${DISPLAY#:}-lock" "/tmp/.X11-unix/X${DISPLAY#:}"
  fi
  wayland_pids=()
}

# A bus daemon of the given kind (session or system) that activates nothing, listening
# in the folder; sets bus_address. Not run in a subshell: the daemon joins wayland_pids.
start_private_bus() {
  local kind=$1 folder=$2
  cat >"$folder/$kind.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>$kind</type>
  <listen>unix:path=$folder/$kind-bus</listen>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
CONF
  local pid
  pid=$(dbus-daemon --config-file="$folder/$kind.conf" --fork --print-pid)
  wayland_pids+=("$pid")
  bus_address="unix:path=$folder/$kind-bus"
}

# KWin runs each script of ours from its main loop, and on a real desktop it asks for a
# higher scheduling priority than the programs it shows (through rtkit). Here it gets one
# where this user may give it, so that a machine loaded with builds and other tests does
# not starve it past the host's bound. GNOME Shell is left as it is: run so, Firefox
# (once with the shell) crashed at its start in 2 of 5 runs under load, and in none before.
kwin_priority=()
[ "$(id -u)" -ne 0 ] || kwin_priority=(nice -n -10)

start_wayland_desktop() {
  wayland_kind=$1
  wayland_folder=$2
  local shell_extension=$3 with_x11=${4:-} socket="kafran-wl-$$"
  mkdir -p "$wayland_folder/runtime" "$wayland_folder/home"
  chmod 700 "$wayland_folder/runtime"
  export XDG_RUNTIME_DIR=$wayland_folder/runtime XDG_SESSION_TYPE=wayland
  unset DISPLAY XAUTHORITY WAYLAND_DISPLAY SWAYSOCK
  start_private_bus session "$wayland_folder"
  export DBUS_SESSION_BUS_ADDRESS=$bus_address
  case $wayland_kind in
    gnome)
      # The shell needs a system bus; one that starts no services keeps the machine's out.
      start_private_bus system "$wayland_folder"
      export DBUS_SYSTEM_BUS_ADDRESS=$bus_address XDG_CURRENT_DESKTOP=GNOME
      local extensions=$wayland_folder/home/.local/share/gnome-shell/extensions
      mkdir -p "$extensions"
      cp -r "$shell_extension" "$extensions/kafran@kafran.pl"
      leave_overview_at_login "$extensions/leave-overview@kafran.test"
      # GSettings' keyfile back end keeps the setting in the home folder, without dconf.
      export GSETTINGS_BACKEND=keyfile
      HOME=$wayland_folder/home gsettings set org.gnome.shell enabled-extensions \
        "['kafran@kafran.pl', 'leave-overview@kafran.test']"
      local gnome_x11=(--no-x11)
      [ -z "$with_x11" ] || gnome_x11=()
      HOME=$wayland_folder/home gnome-shell --headless --wayland \
        "${gnome_x11[@]}" --virtual-monitor 1280x1024 --wayland-display "$socket" \
        >"$wayland_folder/compositor.log" 2>&1 &
      wayland_pids+=($!)
      wait_for gnome_extension_answers ||
        fail_desktop "GNOME Shell did not answer through Kafran's Shell extension"
      ;;
    kwin)
      # KWin's file capability makes it fail as root without a real session; a copy has
      # none.
      cp /usr/bin/kwin_wayland "$wayland_folder/kwin_wayland"
      export XDG_CURRENT_DESKTOP=KDE
      local kwin_x11=()
      [ -z "$with_x11" ] || kwin_x11=(--xwayland)
      HOME=$wayland_folder/home "${kwin_priority[@]}" "$wayland_folder/kwin_wayland" \
        "${kwin_x11[@]}" --virtual --width 1280 --height 1024 --socket "$socket" --no-lockscreen \
        --no-global-shortcuts --no-kactivities >"$wayland_folder/compositor.log" 2>&1 &
      wayland_pids+=($!)
      # KWin takes its name before it makes /Scripting, and the bus answers a Ping for any
      # path: only a call of the scripting object tells that it is there.
      wait_for gdbus call --session -d org.kde.KWin -o /Scripting \
        -m org.kde.kwin.Scripting.isScriptLoaded kafran-none >/dev/null 2>&1 ||
        fail_desktop "KWin did not come on the bus"
      ;;
    sway)
      # sway refuses root: it runs as nobody, in a runtime folder that root's browsers
      # accept as theirs (Firefox refuses a folder of another user's).
      chmod 777 "$wayland_folder/runtime"
      export XDG_CURRENT_DESKTOP=sway
      cat >"$wayland_folder/sway.conf" <<CONF
output HEADLESS-1 resolution 1280x1024 position 0 0
xwayland $([ -n "$with_x11" ] && echo enable || echo disable)
for_window [app_id=".*"] floating enable
for_window [class=".*"] floating enable
CONF
      # nobody passes through the folders above to reach them, and reads nothing there.
      chmod o+x "$(dirname "$wayland_folder")"
      chmod 755 "$wayland_folder" "$wayland_folder/home"
      chmod 644 "$wayland_folder/sway.conf"
      setpriv --reuid=65534 --regid=65534 --clear-groups \
        env -i PATH=/usr/bin:/bin \
        HOME="$wayland_folder/home" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" WLR_BACKENDS=headless \
        WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        sway -c "$wayland_folder/sway.conf" >"$wayland_folder/compositor.log" 2>&1 &
      wayland_pids+=($!)
      sway_ready() { compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" >/dev/null &&
        compgen -G "$XDG_RUNTIME_DIR/wayland-*.lock" >/dev/null; }
      wait_for sway_ready || fail_desktop "sway did not start"
      SWAYSOCK=$(compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" | head -n 1)
      local lock
      lock=$(compgen -G "$XDG_RUNTIME_DIR/wayland-*.lock" | head -n 1)
      socket=$(basename "$lock" .lock)
      export SWAYSOCK
      ;;
    weston)
      export XDG_CURRENT_DESKTOP=weston
      local weston_x11=()
      [ -z "$with_x11" ] || weston_x11=(--xwayland)
      weston --backend=headless-backend.so "${weston_x11[@]}" --socket="$socket" \
        --width=1280 --height=1024 \
        >"$wayland_folder/compositor.log" 2>&1 &
      wayland_pids+=($!)
      wait_for test -S "$XDG_RUNTIME_DIR/$socket" || fail_desktop "weston did not start"
      ;;
    *) fail "no such compositor: $wayland_kind" ;;
  esac
  export WAYLAND_DISPLAY=$socket
  [ -z "$with_x11" ] || find_xwayland_display
}

# Every compositor here writes its own process id into the lock file of the X display it
# serves: that names the display among the others of this machine.
find_xwayland_display() {
  xwayland_compositor_pid=${wayland_pids[-1]}
  local lock
  xwayland_lock() {
    lock=$(grep -lsx " *$xwayland_compositor_pid" /tmp/.X*-lock | head -n 1) && [ -n "$lock" ]
  }
  wait_for xwayland_lock || fail_desktop "$wayland_kind started no XWayland"
  lock=${lock#/tmp/.X}
  export DISPLAY=:${lock%-lock}
  # GNOME Shell lets in only the programs that hold the cookie it made.
  local cookie
  cookie=$(compgen -G "$XDG_RUNTIME_DIR/.mutter-Xwaylandauth.*" | head -n 1) || true
  [ -z "$cookie" ] || export XAUTHORITY=$cookie
  # sway takes the X focus back from a program that moves it: its own focus command
  # gives a window the keyboard, as a click would (keyboard-driver.sh).
  [ "$wayland_kind" != sway ] || kafran_focus_command=sway_focus_x11_window
  # sway's XWayland runs as nobody and lets in only nobody: nobody lets this user in, as
  # xhost +si:localuser would (Xlib's XAddHost, since xhost is not installed).
  [ "$wayland_kind" != sway ] ||
    setpriv --reuid=65534 --regid=65534 --clear-groups env -i DISPLAY="$DISPLAY" \
      python3 - "$(id -un)" <<'PYTHON' || fail_desktop "sway's XWayland did not let $(id -un) in"
import ctypes, sys
xlib = ctypes.CDLL("libX11.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
display = ctypes.c_void_p(xlib.XOpenDisplay(None))
if not display:
    sys.exit("cannot open the display")
class ServerInterpreted(ctypes.Structure):
    _fields_ = [("typelength", ctypes.c_int), ("valuelength", ctypes.c_int),
                ("type", ctypes.c_char_p), ("value", ctypes.c_char_p)]
class HostAddress(ctypes.Structure):
    _fields_ = [("family", ctypes.c_int), ("length", ctypes.c_int),
                ("address", ctypes.c_void_p)]
user = sys.argv[1].encode()
address = ServerInterpreted(len(b"localuser"), len(user), b"localuser", user)
FAMILY_SERVER_INTERPRETED = 5
host = HostAddress(FAMILY_SERVER_INTERPRETED, ctypes.sizeof(address),
                   ctypes.cast(ctypes.pointer(address), ctypes.c_void_p))
xlib.XAddHost(display, ctypes.byref(host))
xlib.XSync(display, 0)
PYTHON
}

# GNOME Shell opens its overview at login, where no window takes the keyboard; a person
# leaves it before working. A Shell extension of the tests' own, in the temporary home
# only, leaves it once the shell has started.
leave_overview_at_login() {
  mkdir -p "$1"
  cat >"$1/metadata.json" <<'JSON'
{"uuid": "leave-overview@kafran.test", "name": "Leave the overview",
 "description": "Kafran's tests: leaves the overview after login.",
 "shell-version": ["43", "44"]}
JSON
  cat >"$1/extension.js" <<'JS'
"use strict";
const Main = imports.ui.main;
function init() {
  return {
    enable() {
      if (Main.layoutManager._startingUp) {
        Main.layoutManager.connect("startup-complete", () => Main.overview.hide());
      } else {
        Main.overview.hide();
      }
    },
    disable() {},
  };
}
JS
}

# Leaves another program's KWin script loaded and not yet run where it holds the number
# KWin gives the next script (KWin numbers a script by how many are loaded): the script
# loaded next gets its D-Bus path as well.
kwin_script_in_the_way() {
  local name
  for name in other-first other-second; do
    echo "print('$name ran');" >"$wayland_folder/$name.js"
    gdbus call --session -d org.kde.KWin -o /Scripting \
      -m org.kde.kwin.Scripting.loadScript "$wayland_folder/$name.js" "$name" >/dev/null
  done
  gdbus call --session -d org.kde.KWin -o /Scripting \
    -m org.kde.kwin.Scripting.unloadScript other-first >/dev/null
  # KWin lets a script go a little later.
  first_gone() {
    gdbus call --session -d org.kde.KWin -o /Scripting \
      -m org.kde.kwin.Scripting.isScriptLoaded other-first | grep -q false
  }
  wait_for first_gone || fail_desktop "KWin kept a script it was told to unload"
}

sway_focus_x11_window() { swaymsg -s "$SWAYSOCK" "[id=$1] focus" >/dev/null; }

fail_desktop() {
  tail -n 20 "$wayland_folder/compositor.log" >&2 || true
  fail "$1"
}

gnome_extension_answers() {
  gdbus call --session -d org.gnome.Shell -o /pl/kafran/Compositor \
    -m pl.kafran.Compositor.List >/dev/null 2>&1
}

# "left top width height" of every normal window, as the compositor shows it, one a line
# in sorted order; nothing on weston, which tells no one. Given a process id, only the
# windows that process draws.
compositor_frames() {
  local pid=${1:-}
  case $wayland_kind in
    gnome)
      gdbus call --session -d org.gnome.Shell -o /pl/kafran/Compositor \
        -m pl.kafran.Compositor.List | python3 -c '
import ast, json, sys
for w in json.loads(ast.literal_eval(sys.stdin.read())[0]):
    if sys.argv[1] in ("", str(w["pid"])):
        print(w["x"], w["y"], w["width"], w["height"])' "$pid" | sort
      ;;
    kwin) kwin_frames "$pid" | sort ;;
    sway)
      swaymsg -s "$SWAYSOCK" -t get_tree | python3 -c '
import json, sys
def walk(node):
    if node.get("pid") and sys.argv[1] in ("", str(node["pid"])):
        r = node["rect"]
        print(r["x"], r["y"], r["width"], r["height"])
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))' "$pid" | sort
      ;;
  esac
}

# KWin's scripts print into its log: each reading marks its lines with a number of its own.
kwin_frames() {
  local mark="kafran-frames-$RANDOM$RANDOM" script="$wayland_folder/frames.js"
  cat >"$script" <<JS
const wanted = "${1:-}";
workspace.clientList().filter((c) => c.normalWindow && [ "", String(c.pid) ].includes(wanted))
  .forEach((c) => {
  const f = c.frameGeometry;
  print("$mark " + f.x + " " + f.y + " " + f.width + " " + f.height);
});
print("$mark end");
JS
  # Started as the host starts its own: a script's number may be another's (KWinWindows).
  gdbus call --session -d org.kde.KWin -o /Scripting \
    -m org.kde.kwin.Scripting.loadScript "$script" "$mark" >/dev/null
  gdbus call --session -d org.kde.KWin -o /Scripting -m org.kde.kwin.Scripting.start >/dev/null
  wait_for grep -q "$mark end" "$wayland_folder/compositor.log"
  gdbus call --session -d org.kde.KWin -o /Scripting \
    -m org.kde.kwin.Scripting.unloadScript "$mark" >/dev/null
  sed -n "s/.*$mark \(-\?[0-9]\+ -\?[0-9]\+ [0-9]\+ [0-9]\+\)$/\1/p" "$wayland_folder/compositor.log"
}
