#!/usr/bin/env bash
# How long a user waits for a restore of 10 windows, from the key to the windows in place,
# beside the floor: the same calls sent all at once by restore_probe, in the same round.
# For each browser (firefox and chromium: the user's own, through the extension and
# kafran-host; bridge: the managed Chromium behind kafran-chromium), on a display of its
# own under openbox, Kafran is driven by its keyboard, with a saved set of new addresses
# and rectangles every round:
# - "Otwórz okienka": from the key to the last new window on the bus showing about:blank;
#   the floor sends every OpenWindow to the host or the bridge at once;
# - "Ustaw okienka": from the key to every frame standing where its row says as the X
#   server has it (the window manager's frame) with its page's title, every address then
#   checked on the bus; the floor sends every window's Navigate2 and frame writes at once
#   (KAFRAN_BENCH_FLOOR=chained: each window's calls one after another, the windows at
#   once).
# Kafran goes first in odd rounds, the floor in even ones. The browser keeps one window of
# its own at a page, so that it runs between rounds and Kafran passes over it.
# It measures and never decides: it prints each round and the medians and ranges.
# Arguments: a release build folder (cmake -DCMAKE_BUILD_TYPE=Release -DKAFRAN_BENCH=ON),
# then the browsers (all three when none is named; "launchers" times only Kafran's
# launchers, against a host of the probe's own that answers at once). KAFRAN_BENCH_ROUNDS (5) and
# KAFRAN_BENCH_WINDOWS (10) set the rounds and the windows a round.
set -euo pipefail
shopt -s inherit_errexit

build=$(realpath "$1")
shift
[ "$#" -gt 0 ] || set -- firefox chromium bridge
if [ "$#" -gt 1 ]; then
  for browser in "$@"; do "$0" "$build" "$browser"; done
  exit 0
fi
browser=$1
rounds=${KAFRAN_BENCH_ROUNDS:-5}
count=${KAFRAN_BENCH_WINDOWS:-10}
probe=$build/bin/restore_probe
for file in "$build/bin/kafran" "$probe" "$build/bin/kafran-host" "$build/bin/kafran-chromium"; do
  [ -x "$file" ] || { echo "restore-speed.sh: no $file: build with -DKAFRAN_BENCH=ON" >&2 && exit 1; }
done

export KAFRAN_WINDOW_MANAGER=openbox
tools=$(cd "$(dirname "$0")/../tools" && pwd)
source "$tools/desktop-driver.sh"
source "$tools/user-browser-driver.sh"
source "$tools/chromium-driver.sh"
on_own_desktop "$0" "$build" "$browser"

trap 'end_user_browser $?; end_bridge; end_everything' EXIT
make_work_copy "$build/bin/kafran"
config=$work_folder/kafran.txt
message_box_pictures=${TMPDIR:-/tmp}/restore-speed-$browser
launcher="$work_folder/drive_c/Program Files/Internet Explorer/iexplore.exe"
start_page_server
start=$(served_page start)

case $browser in
  firefox | chromium)
    install_host_manifests "$build/bin/kafran-host" "$build/extension"
    start_user_browser "$browser" "$build/extension" "$start"
    kept=$new_window
    await_browser_equal "the browser's first window at its page" "$start" window_get "$kept" LocationURL
    host_name=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.ListNames | grep -o '"pl\.kafran\.Host\.[A-Za-z0-9_.]*"' | tr -d '"')
    opener=("$host_name" /pl/kafran/Host pl.kafran.Host)
    ;;
  launchers) ;;
  bridge)
    start_bridge "$build/bin/kafran-chromium"
    kept=$(open_chromium_window "$launcher" "$start" 700 500 560 400)
    opener=("$bus_bridge_name" /pl/kafran/Chromium pl.kafran.Chromium)
    ;;
  *) fail "no such browser: $browser (firefox, chromium, bridge or launchers)" ;;
esac

# A rectangle wholly on the 1280x1024 screen, wider than Chromium keeps its windows (500
# pixels, 508 for some); the first corner near enough to the top left that the frame stays
# mostly on the screen while Kafran moves it before it sizes it, which the user's Chromium
# would refuse.
RANDOM=${KAFRAN_BENCH_SEED:-30}
rectangle() { echo "$((RANDOM % 400)) $((RANDOM % 350)) $((520 + RANDOM % 240)) $((300 + RANDOM % 260))"; }

# Every round's set for Kafran (r<round>k<window>) and for the floor (f<round>k<window>),
# each window at a page of its own, so that nothing comes from a cache.
: >"$config"
for round in $(seq "$rounds"); do
  for who in r f; do
    rows=$work_folder/$who$round.rows
    : >"$rows"
    [ "$who" == f ] || printf '%s\r\n' "$(printf 'r%02d' "$round")" "$count" >>"$config"
    for window in $(seq "$count"); do
      title=$(printf '%s%02dk%02d' "$who" "$round" "$window")
      address=$(served_page "$title")
      place=$(rectangle)
      echo "$title $address $place" >>"$rows"
      # shellcheck disable=SC2086 # the rectangle is four words
      [ "$who" == f ] || printf '%s\r\n' "$address" $place >>"$config"
    done
  done
done

start_kafran "$work_folder/kafran"
show_page restore

# Sends the key that presses the focused button once the probe watches, and times it:
# focus_on comes first, outside the command substitution this runs in, which would lose
# where the focus went.
key_to_kafran() {
  keyboard_to_kafran
  expect_no_message_box "before the key"
  "$probe" "$@" -- xdotool key --delay 0 space
}

# Closes what a step opened, and gives the browser a moment to settle before the next.
close_new_windows() {
  "$probe" close-all-but "$kept"
  sleep 1
}

# With KAFRAN_BENCH_CALLS set, Kafran's arrange runs under dbus-monitor, which costs the
# bus a little, and each round says where its time went: from the key to Kafran's first
# call, Kafran's calls (how many, the time the answers took, and the time between an
# answer and the next call, Kafran's own), and from Kafran's last answer until the frames
# and pages stood in place (the browser and the window manager finishing).
start_call_log() {
  call_log=$work_folder/calls.log
  export KAFRAN_PROBE_KEY_TIME=$work_folder/key-time
  dbus-monitor --session --profile >"$call_log" 2>/dev/null &
  call_log_pid=$!
  wait_for grep -q 'NameLost' "$call_log" || fail "the bus watch for the calls never started"
}

explain_arrange() {
  kill "$call_log_pid"
  wait "$call_log_pid" 2>/dev/null || true
  unset KAFRAN_PROBE_KEY_TIME
  [ "$1" != failed ] || return 0
  awk -v key="$(cat "$work_folder/key-time")" -v total="$1" -F '\t' '
    # The arrange is the first window call after the key; its sender is Kafran.
    $1 == "mc" && $2 >= key && kafran == "" && ($8 == "GetAll" || $8 == "Navigate2") { kafran = $4 }
    $1 == "mc" && $4 == kafran && kafran != "" { sent[$3] = $2; member[$3] = $8; calls++
      if (first == "") first = $2 }
    ($1 == "mr" || $1 == "err") && $5 == kafran && ($6 in sent) {
      took = $2 - sent[$6]; busy += took; last = $2
      time[member[$6]] += took; count[member[$6]]++ }
    END {
      span = (last - first) * 1000
      printf "    key to the first call %.0f ms; %d calls over %.0f ms: answers %.0f ms, Kafran between them %.0f ms;", \
        (first - key) * 1000, calls, span, busy * 1000, span - busy * 1000
      printf " last answer to the frames in place %.0f ms\n", total - (first - key) * 1000 - span
      printf "    per call:"
      for (name in count) printf " %s %d x %.1f ms", name, count[name], time[name] * 1000 / count[name]
      printf "\n"
    }' "$call_log" >&2
}

results=$work_folder/results
# A step whose windows never stood in place (the probe says what it saw) counts as failed
# in that round, which the medians leave out.
kafran_step() {
  local round=$1 opened arranged
  choose_set "$round"
  focus_on open
  opened=$(key_to_kafran open-by "$count") || expect_no_message_box "after the open"
  focus_on arrange
  [ -z "${KAFRAN_BENCH_CALLS:-}" ] || start_call_log
  arranged=$(key_to_kafran arrange-by "$work_folder/r$round.rows") || arranged=failed
  expect_no_message_box "after the arrange"
  [ -z "${KAFRAN_BENCH_CALLS:-}" ] || explain_arrange "$arranged"
  close_new_windows
  echo "kafran ${opened:-failed} $arranged" >>"$results.$round"
}
floor_step() {
  local round=$1 opened arranged
  opened=$("$probe" open-floor "$count" "${opener[@]}") || opened=failed
  # shellcheck disable=SC2086 # the floor's way is one word or none
  arranged=$("$probe" arrange-floor "$work_folder/f$round.rows" ${KAFRAN_BENCH_FLOOR:-}) ||
    arranged=failed
  close_new_windows
  echo "floor $opened $arranged" >>"$results.$round"
}

echo "$browser: $count windows, $rounds rounds, load $(cut -d ' ' -f 1-3 /proc/loadavg)"
# "launchers" times only Kafran and its launchers: from the key until each launcher has
# reached a host that answers at once and opens nothing (restore_probe's own).
if [ "$browser" == launchers ]; then
  for round in $(seq "$rounds"); do
    choose_set "$round"
    focus_on open
    echo "round $round: $(key_to_kafran launch-by "$count")"
  done
  exit 0
fi
for round in $(seq "$rounds"); do
  if [ $((round % 2)) -eq 1 ]; then
    kafran_step "$round"
    floor_step "$round"
  else
    floor_step "$round"
    kafran_step "$round"
  fi
  read -r _ kafran_open kafran_arrange < <(grep '^kafran' "$results.$round")
  read -r _ floor_open floor_arrange < <(grep '^floor' "$results.$round")
  echo "$kafran_open $floor_open $kafran_arrange $floor_arrange" >>"$results"
  echo "round $round: open $kafran_open (floor $floor_open)," \
    "arrange $kafran_arrange (floor $floor_arrange), ms"
done

# Medians and ranges of each column and of the ratios paired in each round.
awk -v browser="$browser" -v load="$(cut -d ' ' -f 1-3 /proc/loadavg)" '
  function median(values, n,   sorted, i, j, t) {
    for (i = 1; i <= n; i++) sorted[i] = values[i]
    for (i = 2; i <= n; i++) for (j = i; j > 1 && sorted[j - 1] > sorted[j]; j--) {
      t = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = t
    }
    low = sorted[1]; high = sorted[n]
    return n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
  }
  $1 != "failed" && $2 != "failed" { o++; ko[o] = $1; fo[o] = $2; ro[o] = $1 / $2 }
  $3 != "failed" && $4 != "failed" { a++; ka[a] = $3; fa[a] = $4; ra[a] = $3 / $4 }
  $1 == "failed" || $3 == "failed" { kafranFailed++ }
  $2 == "failed" || $4 == "failed" { floorFailed++ }
  function line(what, k, f, r, n) {
    if (n == 0) { printf "  %s no round went through\n", what; return }
    m = median(k, n); printf "  %s Kafran %d ms (%d-%d)", what, m, low, high
    m = median(f, n); printf ", floor %d ms (%d-%d)", m, low, high
    m = median(r, n); printf ", ratio %.2fx (%.2f-%.2f), %d rounds\n", m, low, high, n
  }
  END {
    printf "%s, medians (range), load at the end %s:\n", browser, load
    line("open:   ", ko, fo, ro, o)
    line("arrange:", ka, fa, ra, a)
    if (kafranFailed + floorFailed > 0)
      printf "  windows not in place: Kafran in %d rounds, the floor in %d\n", kafranFailed, floorFailed
  }' "$results"
