#!/usr/bin/env bash
# The whole cycle with real Chromium windows, on a display and session bus of its own:
# two pages in Chromium windows the user arranged, listed and saved in Kafran, closed
# with "Zamknij wszystkie okienka", brought back with "Otwórz okienka" (the launcher hands
# the windows to the bridge, which starts Chromium again) and "Ustaw okienka". Kafran is
# driven by its keyboard only; where the windows end up is read from the X server, and a
# message box from Kafran fails the test whenever it shows.
# Arguments: the kafran program (with the stand-in's drive C beside it), the bridge, the
# tools folder.
set -euo pipefail
shopt -s inherit_errexit

program=$1
bridge=$2
source "$3/desktop-driver.sh"
source "$3/chromium-driver.sh"
on_own_desktop "$0" "$@"

make_work_copy "$program"
trap 'end_bridge; end_everything' EXIT
message_box_pictures=$PWD/chromium-round-trip
launcher="$work_folder/drive_c/Program Files/Internet Explorer/iexplore.exe"
config="$work_folder/kafran.txt"

first=$(write_page pierwsza)
second=$(write_page druga)
start_bridge "$bridge"
# Chromium keeps its windows at least 500 pixels wide on X11; these are wider.
open_chromium_window "$launcher" "$first" 40 30 640 480 >/dev/null
open_chromium_window "$launcher" "$second" -20 300 700 500 >/dev/null
expect_equal "the first page on X11" "$(x11_chromium_window pierwsza)" "40 30 640 480"

watch_bus
start_kafran "$work_folder/kafran"
show_page save
refresh_windows 2
type_name "chromium"
press save
await_equal "the configuration file" "$(printf '%s\r\n' chromium 2 "$first" 40 30 640 480 \
  "$second" -20 300 700 500 | od -c)" config_bytes

press close_all
await_equal "the number of Chromium windows on the bus" 0 chromium_count
chromium_ended() { ! chromium_runs; }
await "Chromium to end without windows" chromium_ended
bridge_on_bus || fail "the bridge left the bus with Chromium"

show_page restore
choose_set 1
press open
await_equal "the number of Chromium windows on the bus" 2 chromium_count
for name in $(chromium_windows); do
  expect_equal "a new window's address" "$(window_get "$name" LocationURL)" about:blank
done

press arrange
await_equal "the first page on X11" "40 30 640 480" x11_chromium_window pierwsza
await_equal "the second page on X11" "-20 300 700 500" x11_chromium_window druga
expect_no_message_box "at the end"
echo "The whole cycle went through with Chromium."
