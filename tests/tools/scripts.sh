#!/usr/bin/env bash
# The scripts as a new user meets them:
# - tools/screenshots and tools/tour before anything is built say what to run first and
#   leave no temporary folder and no process behind;
# - tools/with-desktop on a display without a bus address joins the user's session bus
#   where there is one, and otherwise starts a bus of its own, says so and how to start
#   browsers on it, and ends it with the command;
# - without a display it gives the command a private runtime folder, and removes it;
# - a virtual display or window manager that never comes up stops it before the command
#   starts, saying which, and leaves nothing behind;
# - tools/wine-prefix start, when wineboot fails, says so and takes its display down.
# Argument: the source tree.
set -euo pipefail
shopt -s inherit_errexit
source_tree=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# A fresh clone: the scripts, no build.
clone=$scratch/clone
mkdir -p "$clone"
cp -r "$source_tree/tools" "$clone/tools"
for script in screenshots tour; do
  temporary=$scratch/tmp-$script
  mkdir "$temporary"
  status=0
  TMPDIR=$temporary "$clone/tools/$script" >"$scratch/out" 2>"$scratch/err" || status=$?
  [ "$status" -ne 0 ] || fail "$script succeeded without a program"
  grep -q "there is no program at build/bin/kafran" "$scratch/err" ||
    fail "$script does not say what is missing: $(cat "$scratch/err")"
  grep -q "./run" "$scratch/err" || fail "$script does not say what to run first"
  [ -z "$(ls -A "$temporary")" ] || fail "$script left $(ls -A "$temporary") behind"
done

# A display is given (no X client runs here), with no bus address.
bus_address() { echo "$DBUS_SESSION_BUS_ADDRESS"; }
export -f bus_address

# The user's session bus, where the desktop keeps it.
runtime=$scratch/runtime
mkdir -m 700 "$runtime"
user_bus_pid=$(dbus-daemon --session --address="unix:path=$runtime/bus" --fork --print-pid=1)
trap 'kill "$user_bus_pid" 2>/dev/null || true; rm -rf "$scratch"' EXIT
seen=$(env -u DBUS_SESSION_BUS_ADDRESS -u KAFRAN_OWN_DESKTOP DISPLAY=:99 \
  XDG_RUNTIME_DIR="$runtime" "$clone/tools/with-desktop" bash -c bus_address 2>"$scratch/err")
[ "$seen" == "unix:path=$runtime/bus" ] || fail "the user's bus was not used: [$seen]"
[ ! -s "$scratch/err" ] || fail "with-desktop spoke on the user's bus: $(cat "$scratch/err")"

# No session bus at all: a private one, announced with its address and the browsers
# beside the program, here a stand-in for Kafran that reports the bus it finds.
program_folder=$scratch/bin
stand_in="$program_folder/drive_c/Program Files/Internet Explorer/iexplore.exe"
mkdir -p "$(dirname "$stand_in")"
touch "$stand_in"
cat >"$program_folder/kafran" <<'PROGRAM'
#!/usr/bin/env bash
echo "$DBUS_SESSION_BUS_ADDRESS"
dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.GetId >/dev/null && echo answered
PROGRAM
chmod +x "$stand_in" "$program_folder/kafran"
mkdir -m 700 "$scratch/empty"
seen=$(env -u DBUS_SESSION_BUS_ADDRESS -u KAFRAN_OWN_DESKTOP DISPLAY=:99 \
  XDG_RUNTIME_DIR="$scratch/empty" "$clone/tools/with-desktop" "$program_folder/kafran" \
  2>"$scratch/err")
address=$(sed -n 1p <<<"$seen")
[ "$(sed -n 2p <<<"$seen")" == answered ] || fail "the private bus did not answer"
[[ $address == unix:* ]] || fail "no private bus: [$address]"
grep -q "no session bus here" "$scratch/err" || fail "the private bus went unannounced"
grep -qxF "  export DBUS_SESSION_BUS_ADDRESS='$address'" "$scratch/err" ||
  fail "the announcement does not give the bus: $(cat "$scratch/err")"
grep -qF "$(printf '%q' "$stand_in") https://" "$scratch/err" ||
  fail "the announcement does not name the stand-in browser: $(cat "$scratch/err")"
if DBUS_SESSION_BUS_ADDRESS=$address dbus-send --session --print-reply \
  --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.GetId \
  >/dev/null 2>&1; then
  fail "the private bus outlived the command"
fi

# No display: a virtual one and a private runtime folder, both gone afterwards; a script
# on a desktop of its own hears nothing of them.
seen=$(env -u DISPLAY -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR KAFRAN_OWN_DESKTOP=1 \
  "$clone/tools/with-desktop" bash -c 'echo "$XDG_RUNTIME_DIR"; stat -c "%a %u" \
    "$XDG_RUNTIME_DIR"; xdpyinfo >/dev/null && echo display' 2>"$scratch/err")
folder=$(sed -n 1p <<<"$seen")
[ "$(sed -n 2p <<<"$seen")" == "700 $(id -u)" ] || fail "runtime folder not private: $seen"
[ "$(sed -n 3p <<<"$seen")" == display ] || fail "no virtual display"
[ ! -e "$folder" ] || fail "the runtime folder $folder outlived the command"
[ ! -s "$scratch/err" ] || fail "with-desktop spoke to a script: $(cat "$scratch/err")"
# Stand-ins for Xvfb and openbox that end before they are of use: the first writes no
# display number, the second one that no server answers on, the third never manages
# the screen.
stand_ins=$scratch/stand-ins
mkdir -p "$stand_ins/no-number" "$stand_ins/no-answer" "$stand_ins/no-manager"
printf '#!/bin/sh\nexit 0\n' >"$stand_ins/no-number/Xvfb"
printf '#!/bin/sh\necho 987 >&3\n' >"$stand_ins/no-answer/Xvfb"
printf '#!/bin/sh\nexit 0\n' >"$stand_ins/no-manager/openbox"
chmod +x "$stand_ins"/*/*
while read -r case message; do
  temporary=$scratch/tmp-$case
  mkdir "$temporary"
  status=0
  env -u DISPLAY -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR KAFRAN_OWN_DESKTOP=1 \
    KAFRAN_WINDOW_MANAGER=openbox PATH="$stand_ins/$case:$PATH" TMPDIR="$temporary" \
    "$clone/tools/with-desktop" touch "$scratch/ran-$case" 2>"$scratch/err" || status=$?
  [ "$status" -ne 0 ] || fail "with-desktop succeeded with $case"
  grep -qF "with-desktop: $message" "$scratch/err" ||
    fail "with-desktop does not say why with $case: $(cat "$scratch/err")"
  [ ! -e "$scratch/ran-$case" ] || fail "the command ran with $case"
  [ -z "$(ls -A "$temporary")" ] || fail "with-desktop left $(ls -A "$temporary") behind"
done <<'CASES'
no-number Xvfb ended before it could write down its display number.
no-answer Xvfb ended before it could answer on :987.
no-manager openbox ended before it could announce itself on :
CASES
# A Wine prefix whose boot fails: a stand-in wineboot notes the display's Xvfb and fails.
mkdir "$stand_ins/wine"
cat >"$stand_ins/wine/wineboot" <<'WINEBOOT'
#!/usr/bin/env bash
cat "$(dirname "$WINEPREFIX")/xvfb.pid" >"$KAFRAN_SEEN_XVFB"
exit 1
WINEBOOT
chmod +x "$stand_ins/wine/wineboot"
status=0
PATH="$stand_ins/wine:$PATH" KAFRAN_SEEN_XVFB="$scratch/xvfb" \
  "$clone/tools/wine-prefix" start "$scratch/wine" >/dev/null 2>"$scratch/err" || status=$?
[ "$status" -ne 0 ] || fail "wine-prefix started although wineboot failed"
grep -q wineboot "$scratch/err" || fail "wine-prefix does not say what failed: $(cat "$scratch/err")"
[ -s "$scratch/xvfb" ] || fail "wineboot never ran, so the display was never up"
xvfb=$(cat "$scratch/xvfb")
for _ in $(seq 50); do
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$xvfb" 2>/dev/null; then
  kill "$xvfb"
  fail "the display's Xvfb ($xvfb) still runs after the failed start"
fi
for left in xvfb.pid display display-number; do
  [ ! -e "$scratch/wine/$left" ] || fail "the failed start left $left behind"
done
echo "passed"
