#!/usr/bin/env bash
# The whole cycle as a person goes through it, on a display and session bus of its own:
# arrange three browsers, list them, save the list, restart Kafran, choose the set, open
# windows, arrange them, hide every browser's bars, close them all; then close, open and
# arrange again for several rounds. Kafran is driven by its keyboard only, as its tab
# order allows; the browsers (over the bus and on the X server) and the configuration
# file are checked on the way, each once it has had time to change, and a message box
# from Kafran fails the test whenever it shows (a picture of it is kept in the working
# folder).
# Arguments: the kafran program (with the stand-in browser's drive C beside it), the
# tools folder, and optionally a window manager to run on the display (openbox).
# KAFRAN_RESTORE_ROUNDS sets the number of rounds (3).
set -euo pipefail
shopt -s inherit_errexit
: "${KAFRAN_VERSION:?the version the build stamps into the program, given by ctest}"

program=$1
[ -z "${3:-}" ] || export KAFRAN_WINDOW_MANAGER=$3
source "$2/desktop-driver.sh"
on_own_desktop "$0" "$@"

trap end_everything EXIT
make_work_copy "$program"
message_box_pictures=$PWD/round-trip-${KAFRAN_WINDOW_MANAGER:-bare}
iexplore="$work_folder/drive_c/Program Files/Internet Explorer/iexplore.exe"
config="$work_folder/kafran.txt"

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

watch_bus
# Starting fails unless Kafran's frame comes to rest centred on the screen.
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
[ ! -e "$config" ] || fail "a configuration file exists before any save"

show_page save
refresh_windows "${#browsers[@]}"
type_name "poranek"
press save
await_equal "the configuration file" "$(printf '%s\r\n' poranek 3 http://one.example/ \
  40 30 500 400 'http://two.example/?q=a b' -20 200 640 480 http://three.example/ 700 520 \
  420 330 | od -c)" config_bytes

quit_kafran
start_kafran "$work_folder/kafran"
# A rebuild or an update replaces the program file while it runs; its saves must still
# land in the file it read at start.
cp "$work_folder/kafran" "$work_folder/kafran.new"
mv -f "$work_folder/kafran.new" "$work_folder/kafran"
choose_set 1

# Presses "Otwórz okienka" and checks the new browsers: blank, Kafran still the active
# window, no two of them on top of each other. Sets new_browsers.
open_windows() {
  local known pid
  known=" $(browser_pids | tr '\n' ' ')"
  press open
  await_equal "the number of browsers on the bus" \
    $(($(wc -w <<<"$known") + ${#saved[@]})) browser_count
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

# Presses "Ustaw okienka" and checks that every new browser stands at its saved
# rectangle, both as it reports itself over the bus and as the X server has its frame.
arrange_windows() {
  local expected
  expected=$(printf '%s\n' "${saved[@]}" | sort)
  press arrange
  await_equal "the new browsers over the bus" "$expected" arranged
  await_equal "the new browsers' frames on the X server" "$expected" frames
}
arranged() { for pid in "${new_browsers[@]}"; do browser_state "$pid"; done | sort; }
frames() {
  local pid window address
  for pid in "${new_browsers[@]}"; do
    read -r window address < <(browser_get_all "$pid" HWND LocationURL)
    echo "$address $(x11_frame "$window")"
  done | sort
}

close_all() {
  press close_all
  await_equal "the number of browsers on the bus" 0 browser_count
}

open_windows
arrange_windows
for index in "${!browsers[@]}"; do
  expect_equal "browser $index afterwards" "$(browser_state "${browsers[index]}")" \
    "${before[index]}"
done

press hide_bars
bars() {
  local pid
  for pid in $(browser_pids); do
    browser_get_all "$pid" AddressBar StatusBar ToolBar MenuBar
  done | sort -u
}
await_equal "the bars of every browser (address, status, tool, menu)" "false false 0 true" bars

close_all
process_ended() { ! kill -0 "$1" 2>/dev/null; }
for pid in "${browsers[@]}" "${new_browsers[@]}"; do
  await "browser process $pid to end" process_ended "$pid"
done

# Restoring again and again ends every window at its saved rectangle each time.
for round in $(seq "${KAFRAN_RESTORE_ROUNDS:-3}"); do
  open_windows
  arrange_windows
  close_all
  echo "Round $round: every window at its saved rectangle."
done

# Nothing was refreshed since the restart: the set saved now has no windows.
show_page save
type_name "pusty"
press save
await_equal "the configuration file at the end" "$(printf '%s\r\n' poranek 3 \
  http://one.example/ 40 30 500 400 'http://two.example/?q=a b' -20 200 640 480 \
  http://three.example/ 700 520 420 330 pusty 0 | od -c)" config_bytes
leftovers=$(find "$work_folder" -maxdepth 1 -name '*.txt*' ! -name kafran.txt)
expect_equal "other files beside the configuration file" "$leftovers" ""
# A box that came after the last action's effect.
expect_no_message_box "at the end"
echo "The whole cycle went through."
