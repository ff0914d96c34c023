# Drives the real kafran.exe under Wine by its keyboard (tools/keyboard-driver.sh, which is
# sourced first), for the Wine round trips: its start, its end, its window and the message
# boxes it may show. The script that sources it sets work (the folder kafran.exe runs
# from) and state (where a picture of a message box goes).

# Starts Kafran and waits until its window is shown and holds the keyboard, which the
# window gives to the row of tabs first, on the restore page. Sets kafran_pid,
# kafran_window, and the page and control that have the keyboard's focus.
start_kafran() {
  wine "$work/kafran.exe" >/dev/null 2>&1 &
  kafran_pid=$!
  kafran_window=
  wait_for find_kafran_window || fail "Kafran's window never appeared"
  keyboard_to_kafran
  kafran_page=restore
  kafran_focus='tabs'
}
find_kafran_window() {
  kafran_window=$(xdotool search --onlyvisible --name '^Kafran - ' 2>/dev/null | head -n 1)
  [ -n "$kafran_window" ]
}
expect_kafran_running() {
  kill -0 "$kafran_pid" 2>/dev/null || fail "Kafran ended $1"
}
kafran_ended() { ! kill -0 "$kafran_pid" 2>/dev/null; }
# Closes Kafran as the user does, with Alt+F4 on its window, and waits for it to end.
quit_kafran() {
  send_keys alt+F4
  wait_for kafran_ended || fail "Kafran did not end after Alt+F4"
  wait "$kafran_pid" 2>/dev/null || true
  kafran_pid=
}

message_boxes() { xdotool search --onlyvisible --name '^(Kafran|Potwierdź)$' 2>/dev/null || true; }
# Fails when Kafran shows a message box, naming its caption, and keeps a picture of it in
# the state folder.
expect_no_message_box() {
  local box picture
  box=$(message_boxes | head -n 1)
  [ -n "$box" ] || return 0
  picture="$state/message-box-$box.png"
  import -window "$box" "$picture" 2>/dev/null || picture=
  fail "a message box \"$(xdotool getwindowname "$box")\" is open $1${picture:+ (see $picture)}"
}
