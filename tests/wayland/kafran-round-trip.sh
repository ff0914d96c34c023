#!/usr/bin/env bash
# Kafran's whole cycle under a Wayland compositor without a screen, with the user's own
# Firefox or Chromium as a native Wayland client (through the extension and the host) and
# Kafran itself on the compositor's XWayland, driven by its keyboard: three windows (one
# partly off the screen, one at a negative x) are listed with "Odśwież listę", saved,
# closed with "Zamknij wszystkie okienka", opened again with "Otwórz okienka" in the
# browser started anew and placed with "Ustaw okienka", for two rounds with other
# rectangles. The file's bytes, the windows over the bus and every frame as the
# compositor shows it are checked, and a message box from Kafran fails the test whenever
# it shows. After "Otwórz okienka" the test says whether a new browser window took the
# focus, and the next key must still reach Kafran.
# Arguments: the compositor (gnome, kwin, sway), the browser (firefox, chromium), the
# kafran program (with the stand-in's drive C beside it), the host, the extension's
# folder, the GNOME Shell extension's folder, the tools folder.
set -euo pipefail
shopt -s inherit_errexit

compositor=$1
browser=$2
program=$3
host=$4
extension=$5
shell_extension=$6
source "$7/desktop-driver.sh"
source "$7/user-browser-driver.sh"
source "$7/wayland-desktop.sh"

make_work_copy "$program"
trap 'status=$?; end_user_browser $status; quit_kafran_if_running; end_wayland_desktop
  compositor_last_words $status; end_everything' EXIT
compositor_last_words() {
  [ "$1" -eq 0 ] || [ ! -s "${wayland_folder:-}/compositor.log" ] || {
    echo "The last words of $compositor:" >&2
    tail -n 20 "$wayland_folder/compositor.log" >&2
  }
}
quit_kafran_if_running() { [ -z "${kafran_pid:-}" ] || quit_kafran; }
start_wayland_desktop "$compositor" "$work_folder/desktop" "$shell_extension" x11
message_box_pictures=$PWD/$browser-under-$compositor
config="$work_folder/kafran.txt"

# Both browsers as native Wayland clients, as they start in a Wayland session.
export MOZ_ENABLE_WAYLAND=1
user_browser_arguments=()
[ "$browser" != chromium ] || user_browser_arguments=(--ozone-platform=wayland)

start_page_server
install_host_manifests "$host" "$extension"
pages=(jeden dwa trzy)
addresses=()
for page in "${pages[@]}"; do addresses+=("$(served_page "$page")"); done
start_page=$(served_page start)

# Chromium keeps its windows at least 500 pixels wide; GNOME keeps a title bar below its
# top bar, so no rectangle starts above it.
rounds=(
  "40 30 640 480|-100 60 560 420|900 700 600 460"
  "700 60 560 420|120 520 800 460|-60 200 640 480"
)

start_kafran "$work_folder/kafran"
watch_bus
compositor_window_count() { compositor_frames "$user_browser_pid" | wc -l; }
saved_bytes=()
for round in "${!rounds[@]}"; do
  IFS='|' read -r -a rectangles <<<"${rounds[round]}"
  saved=()
  for index in "${!pages[@]}"; do saved+=("${addresses[index]} ${rectangles[index]}"); done

  # The person opens the three pages and puts their windows where they want them.
  start_user_browser "$browser" "$extension" "${addresses[0]}"
  windows=("$new_window")
  for address in "${addresses[@]:1}"; do
    open_user_window "$address"
    windows+=("$new_window")
  done
  for index in "${!windows[@]}"; do
    place_user_window "${windows[index]}" ${rectangles[index]}
  done
  await_browser_equal "the frames $compositor shows before the save" \
    "$(printf '%s\n' "${rectangles[@]}" | sort)" compositor_frames "$user_browser_pid"

  set_name=$browser$((round + 1))
  show_page save
  refresh_windows 3
  type_name "$set_name"
  press save
  saved_bytes+=("$set_name" 3 ${saved[0]} ${saved[1]} ${saved[2]})
  await_equal "the configuration file" "$(printf '%s\r\n' "${saved_bytes[@]}" | od -c)" \
    config_bytes

  # Closing the last window quits the browser, as it does for a person.
  press close_all
  await_equal "the number of $browser windows on the bus" 0 user_window_count
  browser_ended() { ! kill -0 "$user_browser_pid" 2>/dev/null; }
  await "$browser to end without windows" browser_ended
  wait "$user_browser_pid" 2>/dev/null || true

  start_user_browser "$browser" "$extension" "$start_page"
  started=$new_window
  # A window the compositor has not shown yet may take the keyboard from Kafran between a
  # key and the next (sway gives it to every new window): the keys wait until it shows.
  await_equal "the number of $browser windows $compositor shows after its start" 1 \
    compositor_window_count
  show_page restore
  choose_set $((round + 1))
  press open
  window_counts() { echo "$(user_window_count) $(stand_in_count)"; }
  await_equal "the number of $browser windows and of stand-in browsers on the bus" "4 0" \
    window_counts
  # The focus as the compositor left it once it shows the new windows: XWayland's focus
  # leaves Kafran's window when a Wayland window takes the keyboard. The next key is sent
  # as a person would, clicking on Kafran first where it lost the keyboard, and must
  # reach it.
  await_equal "the number of $browser windows $compositor shows" 4 compositor_window_count
  if [ "$(xdotool getwindowfocus 2>/dev/null)" == "$kafran_window" ]; then
    echo "Round $((round + 1)): Kafran kept the keyboard after \"Otwórz okienka\"."
  else
    echo "Round $((round + 1)): a new $browser window took the keyboard from Kafran."
  fi
  new_windows=()
  for name in $(user_windows); do
    [ "$name" == "$started" ] || new_windows+=("$name")
  done

  press arrange
  arranged() { for name in "${new_windows[@]}"; do user_window_state "$name"; done | sort; }
  await_equal "the new windows over the bus" "$(printf '%s\n' "${saved[@]}" | sort)" arranged
  # The window the browser started with stays where the compositor put it.
  started_frame="$(window_get "$started" Left) $(window_get "$started" Top)"
  started_frame+=" $(window_get "$started" Width) $(window_get "$started" Height)"
  expected_frames=$(printf '%s\n' "${rectangles[@]}" "$started_frame" | sort)
  await_equal "the frames $compositor shows after \"Ustaw okienka\"" "$expected_frames" \
    compositor_frames "$user_browser_pid"
  expect_equal "the window the browser started with" "$(window_get "$started" LocationURL)" \
    "$start_page"

  # The next round begins with the browser closed.
  press close_all
  await_equal "the number of $browser windows on the bus" 0 user_window_count
  await "$browser to end without windows" browser_ended
  wait "$user_browser_pid" 2>/dev/null || true
done
expect_no_message_box "at the end"
echo "The whole cycle went through twice with $browser under $compositor."
