#!/usr/bin/env bash
# A Firefox profile used before Kafran's package was installed has the extension, and so
# its windows on the bus, from its first start after the install. The package's files are
# put at their real paths in a private mount namespace, over copies of the machine's own
# folders, so nothing is written into /usr or /etc: the Firefox host manifest, the
# preference for Debian's Firefox ESR, and, only after the profile's first start, the
# extension in Firefox's folder for every profile.
# Arguments: the build folder, the tools folder.
set -euo pipefail
shopt -s inherit_errexit

build=$1
tools=$2
if [ -z "${KAFRAN_PRIVATE_MOUNTS:-}" ]; then
  # As root the mount namespace is enough; otherwise a user namespace maps us to root in it.
  for namespace in "unshare --mount" "unshare --mount --map-root-user"; do
    read -ra command <<<"$namespace"
    if "${command[@]}" --propagation private true 2>/dev/null; then
      exec env KAFRAN_PRIVATE_MOUNTS=1 "${command[@]}" --propagation private "$0" "$@"
    fi
  done
  # As the bridge's package test does: without a namespace the files cannot be put in
  # place without writing into the machine's folders, so the test does not run (a chroot).
  echo "SKIPPED: no private mount namespace (unshare --mount) for the package's files" >&2
  exit 77
fi
source "$tools/desktop-driver.sh"
source "$tools/user-browser-driver.sh"
on_own_desktop "$0" "$@"

work_folder=$(mktemp -d)
trap 'end_user_browser $?; rm -rf "$work_folder"' EXIT
user_browser=firefox

# The files as the package holds them: cpack installs the same way into its own staging
# folder.
package=$work_folder/package
DESTDIR=$package cmake --install "$build" --prefix /usr >"$work_folder/install.log" 2>&1 ||
  { cat "$work_folder/install.log" >&2 && fail "the install into $package failed"; }

# Replaces a folder of the machine with a copy of itself that the test may change.
take_folder() {
  local system_folder=$1 copy
  copy=$work_folder/in-place/$(echo "$system_folder" | tr / _)
  mkdir -p "$copy"
  cp -a "$system_folder/." "$copy/"
  mount --bind "$copy" "$system_folder" || fail "cannot put a folder over $system_folder"
  echo "$copy"
}
system_extensions="/usr/share/mozilla/extensions/{ec8030f7-c20a-464f-9b0e-13a3a9e97384}"
for folder in /usr/lib/mozilla /etc/firefox-esr "$system_extensions"; do
  [ -d "$folder" ] || fail "$folder is not there: is firefox-esr installed?"
done
hosts=$(take_folder /usr/lib/mozilla)/native-messaging-hosts
mkdir -p "$hosts"
# The manifest names /usr/lib/kafran/kafran-host, which this machine does not have, and
# /usr/lib holds no folder to put one over: it names the staged host instead.
sed "s|\"/usr/lib/kafran/|\"$package/usr/lib/kafran/|" \
  "$package/usr/lib/mozilla/native-messaging-hosts/pl.kafran.host.json" >"$hosts/pl.kafran.host.json"
cp "$package/etc/firefox-esr/kafran.js" "$(take_folder /etc/firefox-esr)/"
extensions=$(take_folder "$system_extensions")

profile=$work_folder/profile
browser_home=$work_folder/home
mkdir -p "$profile" "$browser_home"
start_firefox() {
  env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME HOME="$browser_home" \
    setsid firefox-esr --profile "$profile" about:blank >>"$work_folder/$user_browser.log" 2>&1 &
  user_browser_pid=$!
}
# Firefox quits on SIGTERM as from its menu, writing the profile.
quit_firefox() {
  kill -TERM "$user_browser_pid"
  firefox_ended() { ! kill -0 "$user_browser_pid" 2>/dev/null; }
  wait_for firefox_ended || fail "Firefox did not quit"
  wait "$user_browser_pid" 2>/dev/null || true
  user_browser_pid=
}
# What makes a profile one used before: Firefox's caches of the extensions it found and
# the build that wrote them. Without them the next start looks into every folder anyway,
# and this test would prove nothing.
profile_used() {
  [ -s "$profile/addonStartup.json.lz4" ] && [ -s "$profile/extensions.json" ] &&
    grep -qs '"extensions.lastAppBuildId"' "$profile/prefs.js"
}

start_firefox
wait_for profile_used || fail "Firefox's first start did not write its profile"
quit_firefox
profile_used || fail "Firefox's profile lost its caches when it quit"
[ "$(user_window_count)" -eq 0 ] || fail "windows on the bus before the install"

cp -r "$package$system_extensions/kafran@kafran.pl" "$extensions/"
start_firefox
await_new_user_window "" "Firefox's first start after the install"
echo "Firefox's first start after the install put its window on the bus: $new_window"
