#!/usr/bin/env bash
# The whole cycle with the user's own Firefox or Chromium, reached through Kafran's
# extension and host, on a display and session bus of its own: three windows the user
# arranged, one of them with two tabs where the older is in front, listed and saved in
# Kafran, closed with "Zamknij wszystkie okienka"; the browser started again, and the
# windows brought back with "Otwórz okienka" and "Ustaw okienka". Kafran is driven by its
# keyboard only; the file's bytes, the windows over the bus and their frames and pages on
# the X server, and that the focus stays on Kafran, are checked, and a message box from
# Kafran fails the test whenever it shows.
# Arguments: the kafran program (with the stand-in's drive C beside it), the host, the
# extension's folder, the tools folder, the browser (firefox or chromium).
set -euo pipefail
shopt -s inherit_errexit

program=$1
host=$2
extension=$3
browser=$5
export KAFRAN_WINDOW_MANAGER=openbox
source "$4/desktop-driver.sh"
source "$4/user-browser-driver.sh"
on_own_desktop "$0" "$@"

trap 'end_user_browser $?; end_everything' EXIT
make_work_copy "$program"
message_box_pictures=$PWD/$browser-round-trip
config="$work_folder/kafran.txt"

start_page_server
install_host_manifests "$host" "$extension"
one=$(served_page jeden)
two=$(served_page dwa)
two_newer=$(served_page dwa-nowsza)
three=$(served_page trzy)
# Chromium keeps its windows at least 500 pixels wide, and Firefox keeps them on the
# screen: these fit both.
saved=("$one 40 30 640 480" "$two 700 60 560 420" "$three 120 520 800 460")

start_user_browser "$browser" "$extension" "$one"
first=$new_window
open_user_window "$two"
second=$new_window
open_user_tab "$two_newer"
await_browser_equal "the second window's address with its newer tab in front" "$two_newer" \
  window_get "$second" LocationURL
keys_to_page_window dwa-nowsza ctrl+Prior
await_browser_equal "the second window's address with its older tab in front" "$two" \
  window_get "$second" LocationURL
open_user_window "$three"
third=$new_window

windows=("$first" "$second" "$third")
for index in "${!windows[@]}"; do
  place_user_window "${windows[index]}" ${saved[index]#* }
done
# Where the user sees them: each page's window frame on the X server.
pages=(jeden dwa trzy)
for index in "${!pages[@]}"; do
  await_browser_equal "the frame of the window with ${pages[index]}" "${saved[index]#* }" \
    x11_page_frame "${pages[index]}"
done

watch_bus
start_kafran "$work_folder/kafran"
show_page save
refresh_windows 3
type_name "$browser"
press save
await_equal "the configuration file" "$(printf '%s\r\n' "$browser" 3 ${saved[0]} ${saved[1]} \
  ${saved[2]} | od -c)" config_bytes

# Closing the last window quits the browser, as it does for a person.
press close_all
await_equal "the number of $browser windows on the bus" 0 user_window_count
browser_ended() { ! kill -0 "$user_browser_pid" 2>/dev/null; }
await "$browser to end without windows" browser_ended
wait "$user_browser_pid" 2>/dev/null || true

# The person starts the browser again, then brings the set back.
start_page=$(served_page start)
start_user_browser "$browser" "$extension" "$start_page"
started=$new_window
show_page restore
choose_set 1
press open
# A stand-in browser opens where the launcher found no browser to hand the window to.
window_counts() { echo "$(user_window_count) $(stand_in_count)"; }
await_equal "the number of $browser windows and of stand-in browsers on the bus" "4 0" \
  window_counts
new_windows=()
for name in $(user_windows); do
  [ "$name" == "$started" ] || new_windows+=("$name")
done
for name in "${new_windows[@]}"; do
  expect_equal "a new window's address" "$(window_get "$name" LocationURL)" about:blank
done

press arrange
arranged() { for name in "${new_windows[@]}"; do user_window_state "$name"; done | sort; }
await_equal "the new windows over the bus" "$(printf '%s\n' "${saved[@]}" | sort)" arranged
for index in "${!pages[@]}"; do
  await_equal "the frame of the window with ${pages[index]}" "${saved[index]#* }" \
    x11_page_frame "${pages[index]}"
done
# "Ustaw okienka" leaves the focus on Kafran. (Firefox brings each window to the front when
# it opens it and the first time its frame is set, which the host does as it opens it.)
expect_equal "the active window after \"Ustaw okienka\" (Kafran's)" \
  "$(xdotool getactivewindow)" "$kafran_window"
expect_equal "the window the browser started with" "$(window_get "$started" LocationURL)" \
  "$start_page"
expect_no_message_box "at the end"

# A window the person dragged partly off the screen: Chromium takes it back there exactly,
# since more than half of it is on the screen; Firefox keeps windows whole on the screen,
# and the write that completes the rectangle says so in Polish (once the window is past
# the moment after its opening when Firefox may not move it yet, and the host does not
# tell).
off_screen=(900 560 602 525)
for name in "${new_windows[@]}"; do
  [ "$(window_get "$name" LocationURL)" != "$one" ] || dragged=$name
done
# Prints the bus's error at the write that completes the rectangle, nothing without one.
drag_off_screen() { place_user_window "$dragged" "${off_screen[@]}" 2>&1 || true; }
if [ "$browser" == firefox ]; then
  await_equal "the refusal of a window partly off the screen" \
    "Error pl.kafran.InternetExplorer.Error.Browser: Firefox nie ustawił okna: ustawia okno tylko tak, by całe było na ekranie." \
    drag_off_screen
else
  expect_equal "the answer to a window partly off the screen" "$(drag_off_screen)" ""
  await_equal "the frame of the window partly off the screen" "${off_screen[*]}" \
    x11_page_frame jeden
fi
echo "The whole cycle went through with $browser."
