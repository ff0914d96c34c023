#!/usr/bin/env bash
# The user's own Firefox or Chromium as a native Wayland client under a compositor without
# a screen, with Kafran's extension and host: three windows with the same title (one
# partly off the screen, one at a negative x) are placed over the bus as Kafran's
# "Ustaw okienka" places them, for two rounds; each time every frame the host reads and
# every frame the compositor shows must be the rectangle asked for. Under weston, which
# lets no program place windows, every frame read ends with the host's Polish error.
# Arguments: the compositor (gnome, kwin, sway, weston), the browser (firefox, chromium),
# the host, the extension's folder, the GNOME Shell extension's folder, the tools folder.
set -euo pipefail
shopt -s inherit_errexit

compositor=$1
browser=$2
host=$3
extension=$4
shell_extension=$5
source "$6/desktop-driver.sh"
source "$6/user-browser-driver.sh"
source "$6/wayland-desktop.sh"

work_folder=$(mktemp -d)
trap 'status=$?; end_user_browser $status; end_wayland_desktop; rm -rf "$work_folder"' EXIT
start_wayland_desktop "$compositor" "$work_folder/desktop" "$shell_extension"

# Both browsers as native Wayland clients, as they start in a Wayland session.
export MOZ_ENABLE_WAYLAND=1
user_browser_arguments=()
[ "$browser" != chromium ] || user_browser_arguments=(--ozone-platform=wayland)

# Under KWin another program's script stands where the host's first one gets its number.
[ "$compositor" != kwin ] || kwin_script_in_the_way
install_host_manifests "$host" "$extension"
start_user_browser "$browser" "$extension" about:blank
windows=("$new_window")
open_user_window about:blank
windows+=("$new_window")
open_user_window about:blank
windows+=("$new_window")

# "left top width height" of each window as the host reads it, sorted.
host_frames() {
  local name
  for name in "${windows[@]}"; do
    echo "$(window_get "$name" Left) $(window_get "$name" Top) $(window_get "$name" Width)" \
      "$(window_get "$name" Height)"
  done | sort
}

if [ "$compositor" == weston ]; then
  for property in Left Top Width Height; do
    answer=$(window_get "${windows[0]}" "$property" 2>&1) && fail "weston gave $property: $answer"
    grep -q 'nie pozwala programom ustawiać okien' <<<"$answer" ||
      fail "the $property read did not say why: $answer"
  done
  answer=$(window_set "${windows[0]}" Left int32 100 2>&1) && fail "weston took a position"
  grep -q 'nie pozwala programom ustawiać okien' <<<"$answer" ||
    fail "the Left write did not say why: $answer"
  echo "Under weston every frame read and write of $browser said why it cannot be done."
  exit 0
fi

# Chromium keeps its windows at least 500 pixels wide; GNOME keeps a title bar below its
# top bar, so no rectangle starts above it.
rounds=(
  "40 30 640 480|-100 60 560 420|900 700 600 460"
  "700 60 560 420|120 520 800 460|-60 200 640 480"
)
for round in "${rounds[@]}"; do
  IFS='|' read -r -a rectangles <<<"$round"
  for index in "${!windows[@]}"; do
    place_user_window "${windows[index]}" ${rectangles[index]}
  done
  expected=$(printf '%s\n' "${rectangles[@]}" | sort)
  await_browser_equal "the frames the host reads" "$expected" host_frames
  await_browser_equal "the frames $compositor shows" "$expected" compositor_frames
done
echo "$browser's windows went where they were asked under $compositor, twice."
