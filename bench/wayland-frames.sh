#!/usr/bin/env bash
# What one frame read and one frame write of the user's own browser cost through each
# compositor route, measured from a bus client as Kafran calls them: the median of 20
# reads (each after the host's 200 ms shared answer has expired, so every read reaches
# the extension and the compositor) and of 20 writes (Set Left, alternating between two
# places). The first read, which matches the compositor's windows to the browser's, is
# timed apart, and a call the host answers alone (HWND) shows what the client and the bus
# add. Prints one line per run.
# Arguments: the compositor (gnome, kwin, sway, or x11 for the extension alone), the browser (firefox, chromium), the host,
# the extension's folder, the GNOME Shell extension's folder, the tools folder.
set -euo pipefail
shopt -s inherit_errexit

compositor=$1
browser=$2
source "$6/desktop-driver.sh"
source "$6/user-browser-driver.sh"
source "$6/wayland-desktop.sh"

if [ "$compositor" == x11 ]; then
  # The same calls through the extension alone, on Xvfb with openbox, for comparison.
  export KAFRAN_WINDOW_MANAGER=openbox
  on_own_desktop "$0" "$@"
fi
work_folder=$(mktemp -d)
trap 'status=$?; end_user_browser $status; end_wayland_desktop; rm -rf "$work_folder"' EXIT
user_browser_arguments=()
if [ "$compositor" != x11 ]; then
  start_wayland_desktop "$compositor" "$work_folder/desktop" "$5"
  export MOZ_ENABLE_WAYLAND=1
  [ "$browser" != chromium ] || user_browser_arguments=(--ozone-platform=wayland)
fi
install_host_manifests "$3" "$4"
start_user_browser "$browser" "$4" about:blank
first=$new_window
open_user_window about:blank
window=$new_window

milliseconds() { echo $(($(date +%s%N) / 1000000)); }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# What the client and the bus themselves cost: a property the host answers alone.
bare=$(for _ in $(seq 20); do
  start=$(milliseconds)
  window_get "$window" HWND >/dev/null
  echo $(($(milliseconds) - start))
done | median)
start=$(milliseconds)
window_get "$window" Left >/dev/null
match=$(($(milliseconds) - start))
reads=$(for _ in $(seq 20); do
  sleep 0.25
  start=$(milliseconds)
  window_get "$window" Left >/dev/null
  echo $(($(milliseconds) - start))
done | median)
writes=$(for round in $(seq 20); do
  start=$(milliseconds)
  window_set "$window" Left int32 $((100 + round % 2 * 200))
  echo $(($(milliseconds) - start))
done | median)
echo "$browser under $compositor: first read (matching 2 windows) ${match} ms," \
  "read ${reads} ms, write ${writes} ms, bare call ${bare} ms (medians of 20; window" \
  "$first beside)"
