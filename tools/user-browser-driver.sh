# Drives the user's own Firefox or Chromium, with Kafran's extension and its host, beside
# desktop-driver.sh (source that first): each browser runs with a home folder of its own
# in the work folder and a fresh profile, the extension installed in the profile as a user
# would for a try, the host manifests in that home folder, and pages served over HTTP on
# 127.0.0.1 (Firefox opens no file: address). Sourced by the real-browser end-to-end tests
# and the tour.

# The browsers' titles hold more than ASCII (Firefox's " — "): xdotool reads them, and so
# matches them, only in a UTF-8 locale, which a bare environment such as CI's lacks.
export LC_ALL=C.UTF-8

# Ends the browser and the page server and waits for both: for a trap, before the work
# folder with the profile goes; given the script's exit status, it shows the last words
# of the browser (and of the host, which writes into the browser's log) on a failure. The
# browser runs in a process group of its own, which takes its helper processes along.
end_user_browser() {
  if [ "${1:-0}" -ne 0 ] && [ -s "${work_folder:-}/${user_browser:-}.log" ]; then
    echo "The last words of $user_browser and the host:" >&2
    tail -n 20 "$work_folder/$user_browser.log" >&2
  fi
  [ -z "${page_server_pid:-}" ] || kill "$page_server_pid" 2>/dev/null || true
  [ -n "${user_browser_pid:-}" ] || return 0
  kill -- "-$user_browser_pid" 2>/dev/null || true
  local deadline=$((SECONDS + 10))
  while kill -0 -- "-$user_browser_pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
    sleep 0.1
  done
  kill -KILL -- "-$user_browser_pid" 2>/dev/null || true
  wait "$user_browser_pid" 2>/dev/null || true
}

# The extension's identity as the build wrote it beside the extension's folder
# (cmake/ExtensionIdentity.cmake): extension_host_name, extension_firefox_id and
# extension_chromium_origin.
load_extension_identity() {
  # shellcheck source=/dev/null
  source "$(dirname "$1")/extension-identity.sh"
}

# Makes the browser's home folder in the work folder, with both browsers' host manifests
# naming this host and the extension in this folder, written from the templates the
# install uses. Sets browser_home.
install_host_manifests() {
  local host=$1 extension=$2 browser template
  load_extension_identity "$extension"
  browser_home=$work_folder/home
  for browser in firefox chromium; do
    local folder=$browser_home/.mozilla/native-messaging-hosts
    [ "$browser" == firefox ] || folder=$browser_home/.config/chromium/NativeMessagingHosts
    template=$tools_folder/../packaging/pl.kafran.host.$browser.json.in
    mkdir -p "$folder"
    sed -e "s|@KAFRAN_HOST_EXECUTABLE@|$host|" \
      -e "s|@KAFRAN_NATIVE_HOST_NAME@|$extension_host_name|" \
      -e "s|@KAFRAN_FIREFOX_EXTENSION_ID@|$extension_firefox_id|" \
      -e "s|@KAFRAN_CHROMIUM_EXTENSION_ORIGIN@|$extension_chromium_origin|" \
      "$template" >"$folder/$extension_host_name.json"
  done
}

# Starts the browser (firefox or chromium) with a fresh profile (Firefox's in the work
# folder, Chromium's in the home folder) and the extension in this folder installed in
# it, showing the address; returns once the host has put its window on the bus. Sets
# user_browser, user_browser_pid and new_window.
start_user_browser() {
  user_browser=$1
  local extension=$2 address=$3 profile=$work_folder/firefox-profile
  case $user_browser in
    firefox)
      # A profile used before is taken as it is: an extension file rewritten in it would
      # be installed afresh, and its host started again, at the next start.
      [ -d "$profile" ] || prepare_firefox_profile "$profile" "$extension"
      browser_command=(firefox-esr --profile "$profile")
      ;;
    chromium)
      # Chromium reads the user's host manifests from its profile folder, which is the
      # home folder's unless told otherwise: the profile stays where a user's is.
      browser_command=(chromium --load-extension="$extension"
        --no-first-run --no-default-browser-check --disable-background-networking
        --disable-component-update --disable-sync --disable-gpu)
      # Chromium's sandbox refuses root.
      [ "$(id -u)" -ne 0 ] || browser_command+=(--no-sandbox)
      ;;
    *) fail "no such browser: $user_browser" ;;
  esac
  # A test may add arguments of its own (user_browser_arguments).
  browser_command=(env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME
    HOME="$browser_home" "${browser_command[@]}" "${user_browser_arguments[@]}")
  local before status tries=1
  before=$(user_windows)
  # Firefox ESR now and then crashes at its start on a test machine (under headless GNOME
  # Shell, in a chroot without user namespaces), before any of Kafran's code runs: a
  # browser that ends before its first window is started once more, and says so.
  while :; do
    setsid "${browser_command[@]}" "$address" >"$work_folder/$user_browser.log" 2>&1 &
    user_browser_pid=$!
    wait_for first_window_or_end "$before" ||
      fail "no window on the bus for $user_browser's first window"
    [ -z "$new_window" ] || return 0
    status=0
    wait "$user_browser_pid" 2>/dev/null || status=$?
    echo "$user_browser ended at its start (exit status $status); its last words:" >&2
    tail -n 5 "$work_folder/$user_browser.log" >&2
    [ "$tries" -lt 2 ] || fail "$user_browser ended at its start twice"
    tries=$((tries + 1))
    echo "Starting $user_browser once more." >&2
  done
}

# Whether a window that was not among these bus names has come (then in new_window), or the
# browser started last has ended without one.
first_window_or_end() {
  found_new_window "$1" || ! process_running "$user_browser_pid"
}

# Whether the process runs (an ended child not yet waited for does not).
process_running() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) && [[ $state != Z* ]]
}

# A profile with the extension installed and the first-run pages and prompts turned off:
# unsigned extensions are allowed, and extensions found in the profile are enabled
# without asking.
prepare_firefox_profile() {
  local profile=$1 extension=$2
  mkdir -p "$profile/extensions"
  load_extension_identity "$extension"
  (cd "$extension" &&
    cmake -E tar cf "$profile/extensions/$extension_firefox_id.xpi" --format=zip -- *)
  cat >"$profile/user.js" <<'PREFS'
user_pref("xpinstall.signatures.required", false);
user_pref("extensions.autoDisableScopes", 0);
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("startup.homepage_welcome_url", "");
user_pref("startup.homepage_welcome_url.additional", "");
user_pref("browser.aboutwelcome.enabled", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("datareporting.policy.firstRunURL", "");
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("browser.sessionstore.resume_from_crash", false);
user_pref("browser.tabs.warnOnClose", false);
user_pref("browser.warnOnQuit", false);
user_pref("app.update.disabledForTesting", true);
user_pref("extensions.update.enabled", false);
user_pref("app.normandy.enabled", false);
user_pref("network.captive-portal-service.enabled", false);
user_pref("network.connectivity-service.enabled", false);
user_pref("browser.newtabpage.enabled", false);
PREFS
}

# Opens a new window of the running browser at the address, as a second start of the
# browser hands it to the first; returns once the host has put the window on the bus.
open_user_window() {
  local before
  before=$(user_windows)
  user_browser_hand_off --new-window "$1"
  await_new_user_window "$before" "a new $user_browser window at $1"
}

# Opens the address in a new tab of the window the browser had last in front.
open_user_tab() { user_browser_hand_off --new-tab "$1"; }

user_browser_hand_off() {
  timeout "$step_seconds" "${browser_command[@]}" "$@" >>"$work_folder/$user_browser.log" 2>&1 ||
    fail "$user_browser did not take $*"
}

# The bus names of the browser windows the host put on the bus, in no particular order.
# A stand-in browser is none of them: the launcher became one when no browser took its
# window.
user_windows() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.ListNames | { grep -o "\"${bus_browser_prefix}[A-Za-z0-9_.]*\"" || true; } |
    tr -d '"' | { grep -v "^${bus_instance_prefix}[0-9]*$" || true; } | sort
}

user_window_count() { user_windows | wc -l; }

stand_in_count() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.ListNames | { grep -c "\"${bus_instance_prefix}[0-9]*\"" || true; }
}

# Waits for a window that was not among these bus names; prints nothing, sets new_window.
await_new_user_window() {
  local before=$1
  new_window=
  wait_for found_new_window "$before" || fail "no window on the bus for $2"
}

# Whether a window that was not among these bus names has come; sets new_window.
found_new_window() {
  new_window=$(comm -13 <(echo "$1") <(user_windows) | head -n 1)
  [ -n "$new_window" ]
}

# Moves the window with this bus name to a rectangle over the bus.
place_user_window() {
  local name=$1 left=$2 top=$3 width=$4 height=$5
  window_set "$name" Width int32 "$width"
  window_set "$name" Height int32 "$height"
  window_set "$name" Left int32 "$left"
  window_set "$name" Top int32 "$top"
}

# "address left top width height" of the window with this bus name, as the host says.
user_window_state() {
  local name=$1 property values=()
  for property in LocationURL Left Top Width Height; do
    values+=("$(window_get "$name" "$property")")
  done
  echo "${values[*]}"
}

# The X11 window of the browser that shows the page with this title; nothing when none.
x11_page_window() {
  { xdotool search --onlyvisible --name "^$1 .+ (Mozilla Firefox|Chromium)\$" 2>/dev/null ||
    true; } | head -n 1
}

# "left top width height" of the frame of the window that shows the page with this title,
# as the X server has it; nothing when there is no such window.
x11_page_frame() {
  local window
  window=$(x11_page_window "$1")
  [ -z "$window" ] || x11_frame "$window"
}

# Brings the browser window that shows the page with this title to the front and sends
# it keys, as a person at the keyboard would.
keys_to_page_window() {
  local window deadline=$((SECONDS + step_seconds))
  # The title follows the page a little after the address does.
  until window=$(x11_page_window "$1") && [ -n "$window" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "no window shows $1"
    sleep 0.05
  done
  shift
  xdotool windowactivate --sync "$window" && xdotool key --delay 50 "$@"
}

# As await_equal, for what the browser does before Kafran runs: waits up to a step's time
# until the command prints the expected text.
await_browser_equal() {
  local what=$1 expected=$2 actual deadline=$((SECONDS + step_seconds))
  shift 2
  until actual=$("$@") && [ "$actual" == "$expected" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$what: expected [$expected], got [$actual]"
    sleep 0.05
  done
}
