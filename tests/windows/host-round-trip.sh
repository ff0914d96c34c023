#!/usr/bin/env bash
# The real kafran.exe under Wine against kafran-host.exe, the way a Windows user has it
# today: the windows are a browser's, which the host publishes in the Running Object
# Table. Two scripted browsers (tests/windows/scriptedbrowser/: Chrome's and Firefox's
# arguments to the host, each playing the browser and its extension on the host's pipes)
# hold the windows and write them (address and rectangle, as the extension sees them) into
# a file each, which the test reads. Kafran, driven by its keyboard only, lists them and
# saves the list, closes them all (both browsers quit with their last window, as they do),
# then, with both browsers started again and Firefox's window last in front, opens the
# saved set's windows (its CreateProcessA hands each to Firefox's host) and arranges them.
# There is no ShellWindows in the prefix, so the hosts' windows are listed alone.
# Arguments: kafran.exe, kafran-host.exe, the scripted browser, the tools folder, and the
# folder for the prefix (made afresh).
set -euo pipefail
shopt -s inherit_errexit

program=$1 host=$2 scripted=$3 tools=$4 state=$(realpath -m "$5")
here=$(dirname "$(realpath "$0")")
source "$tools/keyboard-driver.sh"
source "$tools/wine-kafran-driver.sh"

kafran_pid=
finish() {
  [ -z "$kafran_pid" ] || kill "$kafran_pid" 2>/dev/null || true
  "$tools/wine-prefix" stop "$state"
}
trap finish EXIT
# A fresh prefix whose Running Object Table answers.
"$here/rot-prefix.sh" "$tools" "$state" >/dev/null
export WINEPREFIX="$state/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine names Unix files in the locale's code page: only a UTF-8 one keeps Polish names.
export LC_ALL=C.UTF-8
DISPLAY=$(cat "$state/display")
export DISPLAY
KAFRAN_HOST_EXE=$(winepath -w "$host")
export KAFRAN_HOST_EXE

work=$state/work
mkdir -p "$work" "$state/browsers"
cp "$program" "$work/kafran.exe"
config=$work/kafran.txt
browsers=$state/browsers

# Starts a scripted browser of a kind (chromium or firefox) with its arguments after the
# state file, and waits until the host has published its windows.
declare -A browser_pids
start_browser() {
  local kind=$1 file=$browsers/$1.txt
  shift
  rm -f "$file"
  wine "$scripted" "$kind" "$(winepath -w "$file")" "$@" >>"$state/$kind.log" 2>&1 &
  browser_pids[$kind]=$!
  wait_for test -e "$file" || fail "the $kind browser never showed its windows (see $state/$kind.log)"
}
# A browser's windows, one line each: "address left top width height".
windows_of() { cat "$browsers/$1.txt" 2>/dev/null || true; }
browser_ended() { ! kill -0 "${browser_pids[$1]}" 2>/dev/null; }

# Chrome first, then Firefox: the collection lists the hosts in the order they started.
start_browser chromium http://one.example/ 40 30 500 400 'http://two.example/?q=a%20b' -20 200 640 480
start_browser firefox 'https://trzy.example/zażółć' 300 150 700 500
start_kafran

show_page save
press refresh
type_name "wieczor"
press save
saved=$(printf '%s\r\n' wieczor 3 http://one.example/ 40 30 500 400 'http://two.example/?q=a%20b' \
  -20 200 640 480 'https://trzy.example/zażółć' 300 150 700 500 | od -c)
await_equal "the configuration file" "$saved" config_bytes

press close_all
both_ended() { browser_ended chromium && browser_ended firefox; }
await "both browsers to quit with their last window" both_ended
expect_equal "Chrome's windows after closing all" "$(windows_of chromium)" ""
expect_equal "Firefox's windows after closing all" "$(windows_of firefox)" ""

# Started again as a person would, each with its start page; Firefox's window is the one
# the person left last.
start_browser chromium chrome://newtab/ 0 0 1000 700
start_browser firefox --focused about:home 100 100 900 650
show_page restore
choose_set 1
press open
firefox_count() { windows_of firefox | wc -l; }
await_equal "Firefox's windows after opening" 4 firefox_count
expect_equal "Chrome's windows after opening" "$(windows_of chromium)" "chrome://newtab/ 0 0 1000 700"

press arrange
# The new windows are the last in the list, and arranging fills the list from its end.
expected=$(printf '%s\n' "about:home 100 100 900 650" "https://trzy.example/zażółć 300 150 700 500" \
  "http://two.example/?q=a%20b -20 200 640 480" "http://one.example/ 40 30 500 400")
await_equal "Firefox's windows after arranging" "$expected" windows_of firefox
expect_equal "Chrome's windows after arranging" "$(windows_of chromium)" "chrome://newtab/ 0 0 1000 700"
await_equal "the configuration file at the end" "$saved" config_bytes
expect_no_message_box "at the end"
echo "Kafran went through the cycle with kafran-host.exe under Wine."
