#!/usr/bin/env bash
# The whole cycle with real Chromium windows, on a display and session bus of its own:
# two pages in Chromium windows the user arranged, listed and saved in Kafran, closed
# with "Zamknij wszystkie okienka", brought back with "Otwórz okienka" (the launcher hands
# the windows to the bridge, which starts Chromium again) and "Ustaw okienka". Kafran is
# driven by clicks and keys only; where the windows end up is read from the X server.
# Arguments: the kafran program (with the stand-in's drive C beside it), the bridge, the
# tools folder.
set -euo pipefail

program=$1
bridge=$2
source "$3/desktop-driver.sh"
source "$3/chromium-driver.sh"
on_own_desktop "$0" "$@"

make_work_copy "$program"
trap 'end_bridge; end_everything' EXIT
launcher="$work_folder/drive_c/Program Files/Internet Explorer/iexplore.exe"
config="$work_folder/kafran.txt"

fail() {
  echo "FAILED: $*" >&2
  exit 1
}
expect_equal() {
  [ "$2" == "$3" ] || fail "$1: expected [$3], got [$2]"
}
expect_no_message_box() {
  [ -z "$(message_boxes)" ] || fail "a message box is open after $1"
}

first=$(write_page pierwsza)
second=$(write_page druga)
start_bridge "$bridge"
# Chromium keeps its windows at least 500 pixels wide on X11; these are wider.
open_chromium_window "$launcher" "$first" 40 30 640 480 >/dev/null
open_chromium_window "$launcher" "$second" -20 300 700 500 >/dev/null
expect_equal "the first page on X11" "$(x11_chromium_window pierwsza)" "40 30 640 480"

start_kafran "$work_folder/kafran"
click_at "${tab_save[@]}"
click_at "${button_refresh[@]}"
type_into "${field_save_as[@]}" "chromium"
click_at "${button_save[@]}"
expect_no_message_box "saving"
expected_file=$(printf '%s\r\n' chromium 2 "$first" 40 30 640 480 "$second" -20 300 700 500 |
  od -c)
file_is_expected() { [ "$(od -c <"$config" 2>/dev/null)" == "$expected_file" ]; }
wait_for file_is_expected || true
expect_equal "configuration file" "$(od -c <"$config")" "$expected_file"

click_at "${button_close_all[@]}"
expect_no_message_box "closing all"
wait_for chromium_count_is 0 || fail "Chromium windows are left on the bus"
chromium_ended() { ! chromium_runs; }
wait_for chromium_ended || fail "Chromium still runs without windows"
bridge_on_bus || fail "the bridge left the bus with Chromium"

click_at "${tab_restore[@]}"
choose_set 1
click_at "${button_open[@]}"
expect_no_message_box "opening windows"
wait_for chromium_count_is 2 || fail "the two new Chromium windows did not appear"
for name in $(chromium_windows); do
  expect_equal "a new window's address" "$(chromium_get "$name" LocationURL)" about:blank
done

click_at "${button_arrange[@]}"
arranged() {
  [ "$(x11_chromium_window pierwsza)" == "40 30 640 480" ] &&
    [ "$(x11_chromium_window druga)" == "-20 300 700 500" ]
}
wait_for arranged || true
expect_no_message_box "arranging"
expect_equal "the first page on X11" "$(x11_chromium_window pierwsza)" "40 30 640 480"
expect_equal "the second page on X11" "$(x11_chromium_window druga)" "-20 300 700 500"
echo "The whole cycle went through with Chromium."
