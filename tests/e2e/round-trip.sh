#!/usr/bin/env bash
# The whole cycle as a person goes through it, on a display and session bus of its own:
# arrange three browsers, list them, save the list, restart Kafran, choose the set, open
# windows, arrange them, hide every browser's bars, close them all; then close, open and
# arrange again for several rounds. Kafran is driven by clicks and keys only; the
# browsers (over the bus and on the X server) and the configuration file are checked on
# the way.
# Arguments: the kafran program (with the stand-in browser's drive C beside it), the
# tools folder, and optionally a window manager to run on the display (openbox).
# KAFRAN_RESTORE_ROUNDS sets the number of rounds (3).
set -euo pipefail
: "${KAFRAN_VERSION:?the version the build stamps into the program, given by ctest}"

program=$1
[ -z "${3:-}" ] || export KAFRAN_WINDOW_MANAGER=$3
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

# Three browsers the user arranged, of different sizes, one of them partly left of the
# screen.
saved=("http://one.example/ 40 30 500 400" "http://two.example/?q=a b -20 200 640 480"
  "http://three.example/ 700 520 420 330")
browsers=()
browsers+=("$(open_browser "$iexplore" http://one.example/ 40 30 500 400)")
browsers+=("$(open_browser "$iexplore" 'http://two.example/?q=a b' -20 200 640 480)")
browsers+=("$(open_browser "$iexplore" http://three.example/ 700 520 420 330)")
before=()
for pid in "${browsers[@]}"; do before+=("$(browser_state "$pid")"); done
expect_equal "first browser" "${before[0]}" "${saved[0]}"

start_kafran "$work_folder/kafran"
expect_equal "caption" "$(xdotool getwindowname "$kafran_window")" "Kafran - $KAFRAN_VERSION"
# A dock ties each window to its desktop entry by the window class the entry names, and
# shows the icon the window carries.
expect_tied_to_entry() {
  local entry=$1 window=$2
  expect_equal "$entry's window class" "$(xprop -id "$window" WM_CLASS | sed 's/.*", "//; s/"$//')" \
    "$(sed -n 's/^StartupWMClass=//p' "$tools_folder/../packaging/$entry.desktop.in")"
  xprop -id "$window" -len 2 _NET_WM_ICON | grep -q ' = ' || fail "$entry's window has no icon"
}
expect_tied_to_entry pl.kafran.Kafran "$kafran_window"
expect_tied_to_entry pl.kafran.InternetExplorer "$(browser_get "${browsers[0]}" HWND)"
read -r screen_width screen_height < <(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*\)x\([0-9]*\) .*/\1 \2/p')
read -r kafran_left kafran_top kafran_width kafran_height < <(x11_frame "$kafran_window")
expect_equal "Kafran's frame centred on the screen" "$kafran_left $kafran_top" \
  "$(((screen_width - kafran_width) / 2)) $(((screen_height - kafran_height) / 2))"
[ ! -e "$config" ] || fail "a configuration file exists before any save"

click_at "${tab_save[@]}"
click_at "${button_refresh[@]}"
type_into "${field_save_as[@]}" "poranek"
click_at "${button_save[@]}"
expect_no_message_box "saving"
expected_file=$(printf '%s\r\n' poranek 3 http://one.example/ 40 30 500 400 \
  'http://two.example/?q=a b' -20 200 640 480 http://three.example/ 700 520 420 330 | od -c)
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

# Clicks "Otwórz okienka" and checks the new browsers: blank, Kafran still the active
# window, no two of them on top of each other. Sets new_browsers.
open_windows() {
  local known pid
  known=" $(browser_pids | tr '\n' ' ')"
  click_at "${button_open[@]}"
  expect_no_message_box "opening windows"
  wait_for browser_count_is $(($(wc -w <<<"$known") + ${#saved[@]})) ||
    fail "the new browsers did not appear"
  new_browsers=()
  for pid in $(browser_pids); do
    [[ "$known" == *" $pid "* ]] || new_browsers+=("$pid")
  done
  for pid in "${new_browsers[@]}"; do
    expect_equal "a new browser's address" "$(browser_get "$pid" LocationURL)" about:blank
  done
  # Only a window manager gives windows the focus.
  if [ -n "${KAFRAN_WINDOW_MANAGER:-}" ]; then
    expect_equal "the active window after opening windows" "$(xdotool getactivewindow)" \
      "$kafran_window"
  fi
  # New windows cascade from the top left, a step of 26 pixels at a time.
  local places
  places=$(for pid in "${new_browsers[@]}"; do
    x11_frame "$(browser_get "$pid" HWND)" | cut -d ' ' -f 1,2
  done | sort -u)
  expect_equal "different places for the new browsers" "$(wc -l <<<"$places")" "${#saved[@]}"
  while read -r left top; do
    [ "$left" == "$top" ] && [ $((left % 26)) -eq 0 ] ||
      fail "a new browser at $left $top, off the cascade"
  done <<<"$places"
}

# Clicks "Ustaw okienka" and checks that every new browser stands at its saved rectangle,
# both as it reports itself over the bus and as the X server has its frame.
arrange_windows() {
  click_at "${button_arrange[@]}"
  expected=$(printf '%s\n' "${saved[@]}" | sort)
  wait_for arranged_as_saved || true
  expect_no_message_box "arranging"
  expect_equal "the new browsers over the bus" "$(arranged)" "$expected"
  wait_for frames_as_saved || true
  expect_equal "the new browsers' frames on the X server" "$(frames)" "$expected"
}
arranged() { for pid in "${new_browsers[@]}"; do browser_state "$pid"; done | sort; }
arranged_as_saved() { [ "$(arranged)" == "$expected" ]; }
frames() {
  local pid
  for pid in "${new_browsers[@]}"; do
    echo "$(browser_get "$pid" LocationURL) $(x11_frame "$(browser_get "$pid" HWND)")"
  done | sort
}
frames_as_saved() { [ "$(frames)" == "$expected" ]; }

close_all() {
  click_at "${button_close_all[@]}"
  expect_no_message_box "closing all"
  wait_for browser_count_is 0 || fail "browsers are left on the bus"
}

open_windows
arrange_windows
for index in "${!browsers[@]}"; do
  expect_equal "browser $index afterwards" "$(browser_state "${browsers[index]}")" \
    "${before[index]}"
done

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

close_all
for pid in "${browsers[@]}" "${new_browsers[@]}"; do
  wait_for bash -c "! kill -0 $pid 2>/dev/null" || fail "browser process $pid is still running"
done

# Restoring again and again ends every window at its saved rectangle each time.
for round in $(seq "${KAFRAN_RESTORE_ROUNDS:-3}"); do
  open_windows
  arrange_windows
  close_all
  echo "Round $round: every window at its saved rectangle."
done

# Nothing was refreshed since the restart: the set saved now has no windows.
click_at "${tab_save[@]}"
type_into "${field_save_as[@]}" "pusty"
click_at "${button_save[@]}"
expect_no_message_box "saving after the program file was replaced"
expected_file=$(printf '%s\r\n' poranek 3 http://one.example/ 40 30 500 400 \
  'http://two.example/?q=a b' -20 200 640 480 http://three.example/ 700 520 420 330 \
  pusty 0 | od -c)
wait_for file_is_expected || true
expect_equal "configuration file at the end" "$(od -c <"$config")" "$expected_file"
leftovers=$(find "$work_folder" -maxdepth 1 -name '*.txt*' ! -name kafran.txt)
expect_equal "other files beside the configuration file" "$leftovers" ""
echo "The whole cycle went through."
