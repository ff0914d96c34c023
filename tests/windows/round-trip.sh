#!/usr/bin/env bash
# The whole cycle as a person goes through it, with the real kafran.exe under Wine, in a
# prefix and on a display of its own: arrange two browsers, list them, save the list,
# restart Kafran, choose the set, open windows, arrange them, hide every browser's bars,
# close them all. Kafran is driven by clicks and keys only. The browsers are the tests'
# own (installed as Internet Explorer) and Kafran reaches them through the tests' own
# ShellWindows server, registered for the shell's class in the prefix; each browser writes
# its real window rectangle and bars into a file, which the test reads.
# Arguments: kafran.exe, the test browser, the ShellWindows server, the tools folder, and
# the folder for the prefix (made afresh).
set -euo pipefail
shopt -s inherit_errexit
: "${KAFRAN_VERSION:?the version the build stamps into the program, given by ctest}"

program=$1 browser=$2 server=$3 tools=$4 state=$(realpath -m "$5")

"$tools/wine-prefix" start "$state" >/dev/null
kafran_pid=
finish() {
  [ -z "$kafran_pid" ] || kill "$kafran_pid" 2>/dev/null || true
  "$tools/wine-prefix" stop "$state"
}
trap finish EXIT
export WINEPREFIX="$state/prefix" WINEDEBUG=-all
# Wine names Unix files in the locale's code page: only a UTF-8 one keeps Polish names.
export LC_ALL=C.UTF-8
# The test browser, not Wine's own Internet Explorer, answers to iexplore.exe.
export WINEDLLOVERRIDES="mscoree,mshtml=;iexplore.exe=n"
DISPLAY=$(cat "$state/display")
export DISPLAY

cp "$browser" "$WINEPREFIX/drive_c/Program Files/Internet Explorer/iexplore.exe"
cp "$server" "$WINEPREFIX/drive_c/windows/system32/kafran-test-shellwindows.dll"
# HKLM: a class registered under HKCU is not seen by Wine's CoCreateInstance.
class='HKLM\Software\Classes\CLSID\{9BA05972-F6A8-11CF-A442-00A0C90A8F39}\InprocServer32'
wine reg add "$class" /ve /d 'C:\windows\system32\kafran-test-shellwindows.dll' /f >/dev/null
wine reg add "$class" /v ThreadingModel /d Apartment /f >/dev/null

work=$state/work
mkdir -p "$work" "$state/browsers"
cp "$program" "$work/kafran.exe"
config=$work/kafran.txt
browsers=$state/browsers
KAFRAN_TEST_BROWSERS=$(winepath -w "$browsers")
export KAFRAN_TEST_BROWSERS
iexplore='C:\Program Files\Internet Explorer\iexplore.exe'

# Where the controls are inside the main window's client area, as Wine lays it out.
readonly tab_save=(50 51)
readonly button_close_all=(84 20)
readonly button_hide_bars=(248 20)
readonly button_refresh=(60 321)
readonly button_save=(172 321)
readonly field_save_as=(296 321)
readonly chooser_loaded=(95 94)
readonly button_open=(60 321)
readonly button_arrange=(172 321)

fail() {
  echo "FAILED: $*" >&2
  exit 1
}
expect_equal() {
  [ "$2" == "$3" ] || fail "$1: expected [$3], got [$2]"
}
# Waits until the command succeeds, for up to about 30 seconds.
wait_for() {
  local attempt
  for attempt in $(seq 300); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  echo "gave up waiting for: $*" >&2
  return 1
}

# The browsers by their Windows process ids, in no particular order.
browser_ids() { find "$browsers" -name '*.txt' -printf '%f\n' | sed 's/\.txt$//' | sort -n; }
browser_count_is() { [ "$(browser_ids | wc -l)" -eq "$1" ]; }
# "address left top width height" of a browser, its real window's rectangle.
browser_state() { sed -E 's/ [01] [01] [01]$//' "$browsers/$1.txt"; }
# "address-bar status-bar tool-bar" of a browser, 1 shown, 0 hidden.
browser_bars() { sed -E 's/.* ([01] [01] [01])$/\1/' "$browsers/$1.txt"; }

# Starts a test browser at an address and a rectangle; prints its Windows process id.
open_browser() {
  local before
  before=$(browser_ids)
  wine "$iexplore" "$@" >/dev/null 2>&1 &
  wait_for bash -c "[ \"\$(find '$browsers' -name '*.txt' | wc -l)\" -gt $(echo "$before" | grep -c .) ]"
  comm -13 <(echo "$before") <(browser_ids) | grep .
}

start_kafran() {
  wine "$work/kafran.exe" >/dev/null 2>&1 &
  kafran_pid=$!
  wait_for find_kafran_window
  # The window is shown before it has painted; a click then could be lost.
  sleep 1
}
find_kafran_window() {
  kafran_window=$(xdotool search --onlyvisible --name '^Kafran - ' 2>/dev/null | head -n 1)
  [ -n "$kafran_window" ]
}
# Closes Kafran as the user does, with Alt+F4 over its window, and waits for it to end.
quit_kafran() {
  # A click beside the buttons gives the window the keyboard.
  click_at 400 20
  xdotool key alt+F4
  wait "$kafran_pid" 2>/dev/null || true
  kafran_pid=
}
click_at() {
  xdotool windowraise "$kafran_window"
  xdotool mousemove --window "$kafran_window" "$1" "$2" click 1
  sleep 0.3
}
type_into() {
  click_at "$1" "$2"
  xdotool key End shift+Home BackSpace
  xdotool type --delay 30 "$3"
  sleep 0.2
}
choose_set() {
  click_at "${chooser_loaded[@]}"
  xdotool key Home
  local step
  for step in $(seq 2 "$1"); do xdotool key Down; done
  xdotool key Return
  sleep 0.3
}
message_boxes() { xdotool search --onlyvisible --name '^(Kafran|Potwierdź)$' 2>/dev/null || true; }
expect_no_message_box() {
  [ -z "$(message_boxes)" ] || fail "a message box is open after $1"
}

# Two browsers the user arranged, one of them partly left of the screen.
first=$(open_browser http://one.example/ 40 30 500 400)
second=$(open_browser 'http://two.example/?q=a b' -20 200 640 480)
expect_equal "first browser" "$(browser_state "$first")" "http://one.example/ 40 30 500 400"
expect_equal "second browser" "$(browser_state "$second")" "http://two.example/?q=a b -20 200 640 480"

start_kafran
expect_equal "caption" "$(xdotool getwindowname "$kafran_window")" "Kafran - $KAFRAN_VERSION"
[ ! -e "$config" ] || fail "a configuration file exists before any save"

click_at "${tab_save[@]}"
click_at "${button_refresh[@]}"
type_into "${field_save_as[@]}" "poranek"
click_at "${button_save[@]}"
expected_file=$(printf '%s\r\n' poranek 2 http://one.example/ 40 30 500 400 \
  'http://two.example/?q=a b' -20 200 640 480 | od -c)
file_is_expected() { [ "$(od -c <"$config" 2>/dev/null)" == "$expected_file" ]; }
wait_for file_is_expected || true
expect_no_message_box "saving"
expect_equal "configuration file" "$(od -c <"$config")" "$expected_file"

# The same file is read again after a restart.
quit_kafran
start_kafran
choose_set 1
click_at "${button_open[@]}"
expect_no_message_box "opening windows"
wait_for browser_count_is 4 || fail "the two new browsers did not appear"
new_browsers=()
for id in $(browser_ids); do
  if [ "$id" != "$first" ] && [ "$id" != "$second" ]; then
    new_browsers+=("$id")
    expect_equal "a new browser's address" "$(browser_state "$id" | cut -d' ' -f1)" about:blank
  fi
done

click_at "${button_arrange[@]}"
expected=$(printf '%s\n' "http://one.example/ 40 30 500 400" \
  "http://two.example/?q=a b -20 200 640 480" | sort)
arranged() { for id in "${new_browsers[@]}"; do browser_state "$id"; done | sort; }
arranged_as_saved() { [ "$(arranged)" == "$expected" ]; }
wait_for arranged_as_saved || true
expect_no_message_box "arranging"
expect_equal "the new browsers" "$(arranged)" "$expected"
expect_equal "the first browser afterwards" "$(browser_state "$first")" \
  "http://one.example/ 40 30 500 400"
expect_equal "the second browser afterwards" "$(browser_state "$second")" \
  "http://two.example/?q=a b -20 200 640 480"

click_at "${button_hide_bars[@]}"
bars() { for id in $(browser_ids); do browser_bars "$id"; done | sort -u; }
bars_hidden() { [ "$(bars)" == "0 0 0" ]; }
wait_for bars_hidden || true
expect_no_message_box "hiding the bars"
expect_equal "the bars of every browser (address, status, tool)" "$(bars)" "0 0 0"

click_at "${button_close_all[@]}"
expect_no_message_box "closing all"
wait_for browser_count_is 0 || fail "browser windows are left: $(browser_ids | tr '\n' ' ')"

# Nothing was refreshed since the restart: the set saved now has no windows.
click_at "${tab_save[@]}"
type_into "${field_save_as[@]}" "pusty"
click_at "${button_save[@]}"
expected_file=$(printf '%s\r\n' poranek 2 http://one.example/ 40 30 500 400 \
  'http://two.example/?q=a b' -20 200 640 480 pusty 0 | od -c)
wait_for file_is_expected || true
expect_no_message_box "saving again"
expect_equal "configuration file at the end" "$(od -c <"$config")" "$expected_file"
leftovers=$(find "$work" -maxdepth 1 -name '*.txt*' ! -name kafran.txt)
expect_equal "other files beside the configuration file" "$leftovers" ""
echo "The whole cycle went through under Wine."
