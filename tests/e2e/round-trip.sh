#!/usr/bin/env bash
# The whole cycle as a person goes through it, on a display and session bus of its own:
# arrange two browsers, list them, save the list, restart Kafran, choose the set, open
# windows, arrange them, hide every browser's bars, close them all. Kafran is driven by
# clicks and keys only; the browsers and the configuration file are checked on the way.
# Arguments: the kafran program (with the stand-in browser's drive C beside it), the
# tools folder.
set -euo pipefail

program=$1
source "$2/desktop-driver.sh"
on_own_desktop "$0" "$@"

make_work_copy "$program"
trap end_everything EXIT
iexplore="$work_folder/drive_c/Program Files/Internet Explorer/iexplore.exe"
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

# Two browsers the user arranged, one of them partly left of the screen.
browsers=()
browsers+=("$(open_browser "$iexplore" http://one.example/ 40 30 500 400)")
browsers+=("$(open_browser "$iexplore" 'http://two.example/?q=a b' -20 200 640 480)")
before_one=$(browser_state "${browsers[0]}")
before_two=$(browser_state "${browsers[1]}")
expect_equal "first browser" "$before_one" "http://one.example/ 40 30 500 400"

start_kafran "$work_folder/kafran"
expect_equal "caption" "$(xdotool getwindowname "$kafran_window")" "Kafran - 1.0.0.0"
[ ! -e "$config" ] || fail "a configuration file exists before any save"

click_at "${tab_save[@]}"
click_at "${button_refresh[@]}"
type_into "${field_save_as[@]}" "poranek"
click_at "${button_save[@]}"
expect_no_message_box "saving"
expected_file=$(printf '%s\r\n' poranek 2 http://one.example/ 40 30 500 400 \
  'http://two.example/?q=a b' -20 200 640 480 | od -c)
file_is_expected() { [ "$(od -c <"$config" 2>/dev/null)" == "$expected_file" ]; }
# Kafran handles the clicks in its own time: wait for the file rather than read it at once.
wait_for file_is_expected || true
expect_equal "configuration file" "$(od -c <"$config")" "$expected_file"

quit_kafran
start_kafran "$work_folder/kafran"
# A rebuild or an update replaces the program file while it runs; its saves must still
# land in the file it read at start.
cp "$work_folder/kafran" "$work_folder/kafran.new"
mv -f "$work_folder/kafran.new" "$work_folder/kafran"
choose_set 1
click_at "${button_open[@]}"
expect_no_message_box "opening windows"
wait_for browser_count_is 4 || fail "the two new browsers did not appear"
new_browsers=()
for pid in $(browser_pids); do
  if [ "$pid" != "${browsers[0]}" ] && [ "$pid" != "${browsers[1]}" ]; then
    new_browsers+=("$pid")
    expect_equal "a new browser's address" "$(browser_get "$pid" LocationURL)" about:blank
  fi
done

click_at "${button_arrange[@]}"
expected=$(printf '%s\n' "http://one.example/ 40 30 500 400" \
  "http://two.example/?q=a b -20 200 640 480" | sort)
arranged() { for pid in "${new_browsers[@]}"; do browser_state "$pid"; done | sort; }
arranged_as_saved() { [ "$(arranged)" == "$expected" ]; }
wait_for arranged_as_saved || true
expect_no_message_box "arranging"
expect_equal "the new browsers" "$(arranged)" "$expected"
expect_equal "the first browser afterwards" "$(browser_state "${browsers[0]}")" "$before_one"
expect_equal "the second browser afterwards" "$(browser_state "${browsers[1]}")" "$before_two"

click_at "${button_hide_bars[@]}"
bars() {
  local pid
  for pid in $(browser_pids); do
    echo "$(browser_get "$pid" AddressBar) $(browser_get "$pid" StatusBar)" \
      "$(browser_get "$pid" ToolBar) $(browser_get "$pid" MenuBar)"
  done | sort -u
}
bars_hidden() { [ "$(bars)" == "false false 0 true" ]; }
wait_for bars_hidden || true
expect_no_message_box "hiding the bars"
expect_equal "the bars of every browser (address, status, tool, menu)" "$(bars)" \
  "false false 0 true"

click_at "${button_close_all[@]}"
expect_no_message_box "closing all"
wait_for browser_count_is 0 || fail "browsers are left on the bus"
for pid in "${browsers[@]}" "${new_browsers[@]}"; do
  wait_for bash -c "! kill -0 $pid 2>/dev/null" || fail "browser process $pid is still running"
done

# Nothing was refreshed since the restart: the set saved now has no windows.
click_at "${tab_save[@]}"
type_into "${field_save_as[@]}" "pusty"
click_at "${button_save[@]}"
expect_no_message_box "saving after the program file was replaced"
expected_file=$(printf '%s\r\n' poranek 2 http://one.example/ 40 30 500 400 \
  'http://two.example/?q=a b' -20 200 640 480 pusty 0 | od -c)
wait_for file_is_expected || true
expect_equal "configuration file at the end" "$(od -c <"$config")" "$expected_file"
leftovers=$(find "$work_folder" -maxdepth 1 -name '*.txt*' ! -name kafran.txt)
expect_equal "other files beside the configuration file" "$leftovers" ""
echo "The whole cycle went through."
