#!/usr/bin/env bash
# Installs the build into a fresh prefix in a fresh home folder, as a user without root
# would, and checks that the program, the stand-in browser, the Chromium bridge, the
# host, the desktop entries, the icon and the metainfo land where the desktop and the
# program look for them, that the desktop's validators accept them, and that the
# browsers' host manifests in the user's folders name the installed host. Then installs
# into a prefix outside the home folder, as one tries an install into a temporary folder,
# and checks that nothing was written outside that prefix.
# Arguments: the build folder.
set -euo pipefail
shopt -s inherit_errexit
build=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
prefix=$home/.local

HOME=$home env -u XDG_CONFIG_HOME -u XDG_DATA_HOME cmake --install "$build" --prefix "$prefix" >/dev/null

fail() {
  echo "FAILED: $*" >&2
  exit 1
}
program="$prefix/lib/kafran/kafran"
[ -x "$program" ] || fail "no program at $program"
for file in iexplore.exe iexplore-window; do
  [ -x "$prefix/lib/kafran/drive_c/Program Files/Internet Explorer/$file" ] ||
    fail "no stand-in browser ($file) beside the program"
done
[ -x "$prefix/lib/kafran/kafran-chromium" ] || fail "no Chromium bridge beside the program"
host="$prefix/lib/kafran/kafran-host"
[ -x "$host" ] || fail "no host beside the program"
# Firefox and Chromium each read the user's own folder and take only their own form of
# the list of callers.
expect_manifest() {
  local file=$1 callers=$2
  python3 - "$file" "$host" "$callers" <<'PY' || fail "$file is not the host manifest it should be"
import json, sys
manifest = json.load(open(sys.argv[1]))
expected = {"name": "pl.kafran.host", "path": sys.argv[2], "type": "stdio"}
expected.update(json.loads(sys.argv[3]))
sys.exit(any(manifest.get(key) != value for key, value in expected.items()))
PY
}
expect_manifest "$home/.mozilla/native-messaging-hosts/pl.kafran.host.json" \
  '{"allowed_extensions": ["kafran@kafran.pl"]}'
expect_manifest "$home/.config/chromium/NativeMessagingHosts/pl.kafran.host.json" \
  '{"allowed_origins": ["chrome-extension://gbmidkppmpkjojgpjihdgncokecgfdmn/"]}'
# GNOME looks for a user's Shell extensions in the user's data folder, whatever the prefix.
[ -f "$home/.local/share/gnome-shell/extensions/kafran@kafran.pl/metadata.json" ] ||
  fail "no GNOME Shell extension in the user's data folder"
# For one user the extension is only put beside the host, to be loaded by hand.
[ -f "$prefix/lib/kafran/extension/manifest.json" ] || fail "no extension beside the host"
[ ! -e "$prefix/bin/kafran" ] || fail "a starter in bin/, which only a system-wide install needs"
for icon in pl.kafran.Kafran pl.kafran.InternetExplorer; do
  [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no icon $icon"
done

desktop="$prefix/share/applications/pl.kafran.Kafran.desktop"
grep -qxF "Exec=\"$program\"" "$desktop" || fail "the desktop entry does not start $program"
desktop-file-validate "$desktop"
chromium_entry="$prefix/share/applications/pl.kafran.Chromium.desktop"
grep -qxF "Exec=\"$prefix/lib/kafran/kafran-chromium\" %U" "$chromium_entry" ||
  fail "the Chromium entry does not start the bridge"
grep -qxF "Name=Chromium (Kafran)" "$chromium_entry" || fail "the Chromium entry has another name"
desktop-file-validate "$chromium_entry"
# A dock ties a window to its entry by the window class, which Qt takes from the
# program's file name.
grep -qxF "StartupWMClass=kafran" "$desktop" || fail "the desktop entry names no window class"
browser_entry="$prefix/share/applications/pl.kafran.InternetExplorer.desktop"
grep -qxF "Exec=\"$prefix/lib/kafran/drive_c/Program Files/Internet Explorer/iexplore.exe\" %u" \
  "$browser_entry" || fail "the browser's desktop entry does not start the stand-in browser"
desktop-file-validate "$browser_entry"
appstreamcli validate --no-net "$prefix/share/metainfo/pl.kafran.Kafran.metainfo.xml"

# The saved sets live beside the program, so its folder must be the user's to write.
touch "$prefix/lib/kafran/kafran.txt" || fail "the program's folder cannot be written"
# A prefix outside the home folder is a system-wide install, but one that was not asked
# to touch the browsers' system folders: every file stays inside the prefix.
elsewhere=$home/elsewhere
mkdir "$home/user"
HOME=$home/user env -u XDG_CONFIG_HOME cmake --install "$build" --prefix "$elsewhere" >/dev/null
outside=$(grep -v "^$elsewhere/" "$build/install_manifest.txt" || true)
[ -z "$outside" ] || fail "an install into $elsewhere wrote outside it: $outside"
[ -z "$(ls -A "$home/user")" ] || fail "an install into $elsewhere wrote into the home folder"
[ -f "$elsewhere/share/kafran/browser-files/etc/chromium/native-messaging-hosts/pl.kafran.host.json" ] ||
  fail "the Chromium host manifest was not kept inside the prefix"
echo "Installed and validated."
