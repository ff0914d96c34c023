#!/usr/bin/env bash
# The managed Chromium (the bridge's) under a compositor's XWayland, as a Wayland session
# runs it: three windows with the same title are written over the bus at rectangles and
# moved again, and each time every frame the bridge reads and every frame the compositor
# shows must be the visible frame asked for, not the shadow Chromium draws around it.
# Arguments: the compositor (gnome, kwin), the kafran program (with the stand-in's drive C
# beside it), the bridge, the GNOME Shell extension's folder, the tools folder.
set -euo pipefail
shopt -s inherit_errexit

compositor=$1
program=$2
bridge=$3
shell_extension=$4
source "$5/desktop-driver.sh"
source "$5/chromium-driver.sh"
source "$5/user-browser-driver.sh"
source "$5/wayland-desktop.sh"

make_work_copy "$program"
trap 'end_bridge; end_wayland_desktop; end_everything' EXIT
start_wayland_desktop "$compositor" "$work_folder/desktop" "$shell_extension" x11
launcher="$work_folder/drive_c/Program Files/Internet Explorer/iexplore.exe"
start_page_server
page=$(served_page jednakowa)
start_bridge "$bridge"

# Chromium keeps its windows at least 500 pixels wide. GNOME keeps an X11 window whole on
# the screen and below its top bar (32 pixels), KWin keeps it whole on the screen: these
# fit, so what is asked is where each stands.
rounds=(
  "40 40 640 480|100 60 560 420|600 500 600 460"
  "700 60 560 420|120 520 800 460|0 200 640 480"
)
names=()
IFS='|' read -r -a rectangles <<<"${rounds[0]}"
for rectangle in "${rectangles[@]}"; do
  # shellcheck disable=SC2086 # the rectangle is four words
  names+=("$(open_chromium_window "$launcher" "$page" $rectangle)")
done

bridge_frames() {
  local name
  for name in "${names[@]}"; do
    echo "$(window_get "$name" Left) $(window_get "$name" Top) $(window_get "$name" Width)" \
      "$(window_get "$name" Height)"
  done | sort
}
chromium_pid=$(pgrep -o -f -- "--user-data-dir=$chromium_profile")

for round in "${!rounds[@]}"; do
  IFS='|' read -r -a rectangles <<<"${rounds[round]}"
  if [ "$round" -gt 0 ]; then
    for index in "${!names[@]}"; do
      read -r left top width height <<<"${rectangles[index]}"
      window_set "${names[index]}" Width int32 "$width"
      window_set "${names[index]}" Height int32 "$height"
      window_set "${names[index]}" Left int32 "$left"
      window_set "${names[index]}" Top int32 "$top"
    done
  fi
  expected=$(printf '%s\n' "${rectangles[@]}" | sort)
  await_browser_equal "the frames the bridge reads" "$expected" bridge_frames
  await_browser_equal "the frames $compositor shows" "$expected" compositor_frames "$chromium_pid"
done
echo "The managed Chromium's visible frames went where they were asked under $compositor, twice."
