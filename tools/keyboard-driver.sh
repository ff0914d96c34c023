# Drives Kafran's main window by its keyboard, and waits for what an action on it does:
# the part of driving Kafran that is the same for the Qt program on a Linux display and
# for kafran.exe under Wine. Sourced by tools/desktop-driver.sh and the Wine round trip.
# The script that sources it keeps kafran_window, kafran_pid, kafran_page (save or
# restore) and kafran_focus (a control of that page) and gives expect_kafran_running and
# expect_no_message_box.
# Nothing here sleeps for a fixed time: X input reaches Kafran in the order it is sent,
# so only a check of a result waits, for that result to show (await, await_equal).

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# How long one step may take before the drivers give up on it. Every wait ends as soon as
# what it waits for shows, so the bound only decides how long a broken run takes to fail:
# it is set for a loaded two-core machine, where a program started under Wine took over
# 20 seconds to show its window.
step_seconds=${KAFRAN_STEP_SECONDS:-90}

expect_equal() {
  [ "$2" == "$3" ] || fail "$1: expected [$3], got [$2]"
}

# Waits until the command succeeds, for up to a step's time; says what it gave up on.
wait_for() {
  local deadline=$((SECONDS + step_seconds))
  until "$@"; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "gave up waiting for: $*" >&2
      return 1
    fi
    sleep 0.05
  done
}

# Waits for the effect of an action on Kafran, named by the first argument, until the
# command succeeds; fails when it has not after a step's time, when Kafran ends, or when it
# shows a message box meanwhile or right after, since a box takes the keys meant for the
# window.
await() {
  local what=$1 deadline=$((SECONDS + step_seconds))
  shift
  until "$@"; do
    expect_kafran_running "while waiting for $what"
    expect_no_message_box "while waiting for $what"
    [ "$SECONDS" -lt "$deadline" ] || fail "gave up waiting for $what"
    sleep 0.05
  done
  expect_no_message_box "after $what"
}

# As await, until the command prints the expected text; a failure shows what it printed
# last.
await_equal() {
  local what=$1 expected=$2 actual deadline=$((SECONDS + step_seconds))
  shift 2
  until actual=$("$@") && [ "$actual" == "$expected" ]; do
    expect_kafran_running "while waiting for $what"
    expect_no_message_box "while waiting for $what"
    [ "$SECONDS" -lt "$deadline" ] || fail "$what: expected [$expected], got [$actual]"
    sleep 0.05
  done
  expect_no_message_box "after $what"
}

# The controls the keyboard reaches on each page of Kafran's window, in the order Tab
# visits them: the row of tabs, the page's list, the page's controls, then the two
# buttons above the pages. Every control is reached so; nothing needs a click.
readonly save_page_controls=(tabs found_list refresh save save_as close_all hide_bars)
readonly restore_page_controls=(tabs loaded_list chooser delete open arrange close_all hide_bars)

# Gives Kafran's window the keyboard where it has not got it, as a person would by
# clicking on it: a window manager activates it, a bare display gives it the focus. A
# desktop that takes the focus back from a program that sets it (sway's XWayland) names
# in kafran_focus_command a command that asks the desktop itself, given the window.
keyboard_to_kafran() {
  [ "$(xdotool getwindowfocus -f 2>/dev/null)" != "$kafran_window" ] || return 0
  if [ -n "${kafran_focus_command:-}" ]; then
    "$kafran_focus_command" "$kafran_window" && wait_for kafran_has_keyboard ||
      fail "the desktop did not give Kafran's window the keyboard"
    return 0
  fi
  local how=windowfocus
  [ -z "${KAFRAN_WINDOW_MANAGER:-}" ] || how=windowactivate
  xdotool "$how" --sync "$kafran_window" 2>/dev/null ||
    fail "Kafran's window could not be given the keyboard (is Kafran still running?)"
}

kafran_has_keyboard() { [ "$(xdotool getwindowfocus -f 2>/dev/null)" == "$kafran_window" ]; }

# Sends keys to Kafran's window, once no message box stands in their way.
send_keys() {
  expect_kafran_running "before the keys $*"
  expect_no_message_box "before the keys $*"
  keyboard_to_kafran
  xdotool key --delay 0 "$@"
}

# Moves the keyboard's focus to one of the controls of the page shown, the shorter way
# round with Tab or Shift+Tab.
focus_on() {
  local -n controls=${kafran_page}_page_controls
  local count=${#controls[@]} from='' to='' index keys=()
  for index in "${!controls[@]}"; do
    [ "${controls[index]}" != "$kafran_focus" ] || from=$index
    [ "${controls[index]}" != "$1" ] || to=$index
  done
  [ -n "$from" ] && [ -n "$to" ] || fail "no way from $kafran_focus to $1 on the $kafran_page page"
  local forward=$(((to - from + count) % count))
  if [ $((forward * 2)) -le "$count" ]; then
    for ((index = 0; index < forward; index++)); do keys+=(Tab); done
  else
    for ((index = forward; index < count; index++)); do keys+=(shift+Tab); done
  fi
  kafran_focus=$1
  [ ${#keys[@]} -eq 0 ] || send_keys "${keys[@]}"
}

# Presses a button with the keyboard.
press() {
  focus_on "$1"
  send_keys space
}

# Shows a page of Kafran's window (save or restore) with the arrow keys on its tabs; the
# focus stays on the tabs.
show_page() {
  [ "$1" != "$kafran_page" ] || return 0
  focus_on tabs
  if [ "$1" == save ]; then send_keys Left; else send_keys Right; fi
  kafran_page=$1
}

# Replaces the text of the name to save under with the given text.
type_name() {
  focus_on save_as
  send_keys End shift+Home BackSpace
  xdotool type "$1"
}

# Chooses the entry at this position (from 1) in the chooser of saved sets, with the
# keys that step through it closed.
choose_set() {
  local keys=(Home) step
  for step in $(seq 2 "$1"); do keys+=(Down); done
  focus_on chooser
  send_keys "${keys[@]}"
}

# The configuration file's bytes as od -c shows them, nothing while there is none: the
# sourcing script names the file in config.
config_bytes() { od -c <"$config" 2>/dev/null || true; }
