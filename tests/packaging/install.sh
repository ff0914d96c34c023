#!/usr/bin/env bash
# Installs the build into a fresh prefix, as a user without root would, and checks that
# the program, the stand-in browser, the Chromium bridge, the desktop entries, the icon
# and the metainfo land where the desktop and the program look for them, and that the
# desktop's validators accept them.
# Arguments: the build folder.
set -euo pipefail
shopt -s inherit_errexit
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

fail() {
  echo "FAILED: $*" >&2
  exit 1
}
program="$prefix/lib/kafran/kafran"
[ -x "$program" ] || fail "no program at $program"
[ -x "$prefix/lib/kafran/drive_c/Program Files/Internet Explorer/iexplore.exe" ] ||
  fail "no stand-in browser beside the program"
[ -x "$prefix/lib/kafran/kafran-chromium" ] || fail "no Chromium bridge beside the program"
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
echo "Installed and validated."
