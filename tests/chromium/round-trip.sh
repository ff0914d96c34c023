#!/usr/bin/env bash
# The whole cycle with real Chromium windows, on a display and session bus of its own:
# four Chromium windows the user arranged, one of them with a tab in front of a newer one
# and one partly below the screen, listed and saved in Kafran, closed with "Zamknij
# wszystkie okienka", brought back with "Otwórz okienka" (the launcher hands the windows
# to the bridge, which starts Chromium again; Kafran stays the active window) and
# "Ustaw okienka", for several rounds. Kafran is driven by its keyboard only; where the
# windows end up is read from the X server, and a message box from Kafran fails the
# test whenever it shows.
# Arguments: the kafran program (with the stand-in's drive C beside it), the bridge, the
# tools folder, and optionally a window manager to run on the display (openbox).
# KAFRAN_RESTORE_ROUNDS sets the number of rounds (1).
set -euo pipefail
shopt -s inherit_errexit

program=$1
bridge=$2
[ -z "${4:-}" ] || export KAFRAN_WINDOW_MANAGER=$4
source "$3/desktop-driver.sh"
source "$3/chromium-driver.sh"
on_own_desktop "$0" "$@"

trap 'end_bridge; end_everything' EXIT
make_work_copy "$program"
message_box_pictures=$PWD/chromium-round-trip-${KAFRAN_WINDOW_MANAGER:-bare}
launcher="$work_folder/drive_c/Program Files/Internet Explorer/iexplore.exe"
config="$work_folder/kafran.txt"
tab_driver=$(cd "$(dirname "$0")/tab-driver" && pwd)

# Chromium keeps its windows at least 500 pixels wide on X11; these are wider. The
# third reaches below the screen's bottom edge (1024).
start_page_server
titles=(pierwsza druga trzecia czwarta)
rectangles=("40 30 640 480" "-20 300 700 500" "300 750 640 480" "700 100 560 400")
pages=()
for title in "${titles[@]}"; do pages+=("$(served_page "$title")"); done
extra=$(served_page dodatkowa)
start_bridge "$bridge" "--load-extension=$tab_driver"

names=()
for i in "${!titles[@]}"; do
  # shellcheck disable=SC2086 # the rectangle is four words
  names+=("$(open_chromium_window "$launcher" "${pages[$i]}" ${rectangles[$i]})")
done
# The first window gets a newer tab behind the one in front: the one in front is saved.
wait_for_tab_driver "${names[0]}" "${pages[0]}"
open_tab_behind "${names[0]}" "${pages[0]}" "$extra"
for i in "${!titles[@]}"; do
  wait_for x11_chromium_at "${titles[$i]}" "${rectangles[$i]}" ||
    fail "${titles[$i]} on X11: expected [${rectangles[$i]}], got [$(x11_chromium_window "${titles[$i]}")]"
done

watch_bus
start_kafran "$work_folder/kafran"
show_page save
refresh_windows ${#titles[@]}
type_name "chromium"
press save
expected=$(printf '%s\r\n' chromium ${#titles[@]}
  for i in "${!titles[@]}"; do printf '%s\r\n' "${pages[$i]}" ${rectangles[$i]}; done)
await_equal "the configuration file" "$(od -c <<<"$expected")" config_bytes

for round in $(seq "${KAFRAN_RESTORE_ROUNDS:-1}"); do
  echo "Round $round"
  press close_all
  await_equal "the number of Chromium windows on the bus" 0 chromium_count
  chromium_ended() { ! chromium_runs; }
  await "Chromium to end without windows" chromium_ended
  bridge_on_bus || fail "the bridge left the bus with Chromium"

  show_page restore
  choose_set 1
  press open
  await_equal "the number of Chromium windows on the bus" ${#titles[@]} chromium_count
  for name in $(chromium_windows); do
    expect_equal "a new window's address" "$(window_get "$name" LocationURL)" about:blank
  done
  # Only a window manager gives windows the focus; the blank ones open behind Kafran.
  if [ -n "${KAFRAN_WINDOW_MANAGER:-}" ]; then
    expect_equal "the active window after opening windows" \
      "$(xdotool getactivewindow 2>/dev/null || true)" "$kafran_window"
  fi

  press arrange
  for i in "${!titles[@]}"; do
    await_equal "${titles[$i]} on X11" "${rectangles[$i]}" x11_chromium_window "${titles[$i]}"
  done
  expect_no_message_box "at the end of round $round"
done
echo "The whole cycle went through with Chromium."
