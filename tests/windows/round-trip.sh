#!/usr/bin/env bash
# The whole cycle as a person goes through it, with the real kafran.exe under Wine, in a
# prefix and on a display of its own: arrange two browsers, list them, save the list,
# restart Kafran, choose the set, open windows, arrange them, hide every browser's bars,
# close them all. Kafran is driven by its keyboard only, as its tab order allows, and each
# check waits for what it checks to show; a message box from Kafran fails the test
# whenever it shows. The browsers are the tests' own (installed as Internet Explorer) and
# Kafran reaches them through the tests' own ShellWindows server, registered for the
# shell's class in the prefix; each browser writes its real window rectangle and bars into
# a file, which the test reads.
# Arguments: kafran.exe, the test browser, the ShellWindows server, the tools folder, and
# the folder for the prefix (made afresh).
set -euo pipefail
shopt -s inherit_errexit
: "${KAFRAN_VERSION:?the version the build stamps into the program, given by ctest}"

program=$1 browser=$2 server=$3 tools=$4 state=$(realpath -m "$5")
source "$tools/keyboard-driver.sh"
source "$tools/wine-kafran-driver.sh"

# The trap goes first: a prefix whose start is cut short is taken down all the same.
kafran_pid=
finish() {
  [ -z "$kafran_pid" ] || kill "$kafran_pid" 2>/dev/null || true
  "$tools/wine-prefix" stop "$state"
}
trap finish EXIT
"$tools/wine-prefix" start "$state" >/dev/null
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

# The browsers by their Windows process ids, in no particular order.
browser_ids() { find "$browsers" -name '*.txt' -printf '%f\n' | sed 's/\.txt$//' | sort -n; }
browser_count() { browser_ids | wc -l; }
more_browsers_than() { [ "$(browser_count)" -gt "$1" ]; }
# "address left top width height" of a browser, its real window's rectangle.
browser_state() { sed -E 's/ [01] [01] [01]$//' "$browsers/$1.txt"; }
# "address-bar status-bar tool-bar" of a browser, 1 shown, 0 hidden.
browser_bars() { sed -E 's/.* ([01] [01] [01])$/\1/' "$browsers/$1.txt"; }

# Starts a test browser at an address and a rectangle; prints its Windows process id.
open_browser() {
  local before known
  before=$(browser_ids)
  known=$(browser_count)
  wine "$iexplore" "$@" >/dev/null 2>&1 &
  wait_for more_browsers_than "$known" || fail "the browser at $1 never wrote its state"
  comm -13 <(echo "$before") <(browser_ids) | grep .
}

# Two browsers the user arranged, one of them partly left of the screen.
first=$(open_browser http://one.example/ 40 30 500 400)
second=$(open_browser 'http://two.example/?q=a b' -20 200 640 480)
expect_equal "first browser" "$(browser_state "$first")" "http://one.example/ 40 30 500 400"
expect_equal "second browser" "$(browser_state "$second")" \
  "http://two.example/?q=a b -20 200 640 480"

start_kafran
expect_equal "caption" "$(xdotool getwindowname "$kafran_window")" "Kafran - $KAFRAN_VERSION"
[ ! -e "$config" ] || fail "a configuration file exists before any save"

# Keys reach Kafran in the order they are sent, so the refresh is done before the save
# that follows it; only the file shows the result.
show_page save
press refresh
type_name "poranek"
press save
await_equal "the configuration file" "$(printf '%s\r\n' poranek 2 http://one.example/ \
  40 30 500 400 'http://two.example/?q=a b' -20 200 640 480 | od -c)" config_bytes

# The same file is read again after a restart.
quit_kafran
start_kafran
choose_set 1
press open
await_equal "the number of browsers" 4 browser_count
new_browsers=()
for id in $(browser_ids); do
  if [ "$id" != "$first" ] && [ "$id" != "$second" ]; then
    new_browsers+=("$id")
    expect_equal "a new browser's address" "$(browser_state "$id" | cut -d' ' -f1)" about:blank
  fi
done

press arrange
arranged() { for id in "${new_browsers[@]}"; do browser_state "$id"; done | sort; }
await_equal "the new browsers" "$(printf '%s\n' "http://one.example/ 40 30 500 400" \
  "http://two.example/?q=a b -20 200 640 480" | sort)" arranged
expect_equal "the first browser afterwards" "$(browser_state "$first")" \
  "http://one.example/ 40 30 500 400"
expect_equal "the second browser afterwards" "$(browser_state "$second")" \
  "http://two.example/?q=a b -20 200 640 480"

press hide_bars
bars() { for id in $(browser_ids); do browser_bars "$id"; done | sort -u; }
await_equal "the bars of every browser (address, status, tool)" "0 0 0" bars

press close_all
browsers_left() { browser_ids | tr '\n' ' '; }
await_equal "the browsers left after closing all" "" browsers_left

# Nothing was refreshed since the restart: the set saved now has no windows.
show_page save
type_name "pusty"
press save
await_equal "the configuration file at the end" "$(printf '%s\r\n' poranek 2 \
  http://one.example/ 40 30 500 400 'http://two.example/?q=a b' -20 200 640 480 pusty 0 |
  od -c)" config_bytes
leftovers=$(find "$work" -maxdepth 1 -name '*.txt*' ! -name kafran.txt)
expect_equal "other files beside the configuration file" "$leftovers" ""
# A box that came after the last action's effect.
expect_no_message_box "at the end"
echo "The whole cycle went through under Wine."
