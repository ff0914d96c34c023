#!/usr/bin/env bash
# Makes the Debian package from the build and checks it as a system would take it:
# lintian reports no error and no warning; the package holds every program, both host
# manifests naming the installed host, and the extension where the browsers load it; and
# its /usr/bin/kafran runs the program from a copy in the user's own folder, where the
# saved sets can be written, refreshed when the installed program changes.
# Arguments: the build folder.
set -euo pipefail
shopt -s inherit_errexit
build=$1
work=$(mktemp -d)
kafran_pid=
finish() {
  [ -z "$kafran_pid" ] || kill "$kafran_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2 && fail "cpack could not make the package"; }
package=$(find "$work/package" -maxdepth 1 -name 'kafran_*_amd64.deb')
[ -n "$package" ] || fail "no kafran_<version>_amd64.deb from cpack"

# Its exit code says only whether it found errors; the log says all.
lintian --tag-display-limit 0 "$package" >"$work/lintian.log" 2>&1 || true
grep -v '^running with root privileges' "$work/lintian.log" || true
! grep -q '^[EW]:' "$work/lintian.log" || fail "lintian found errors or warnings"

contents=$(dpkg-deb --contents "$package" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; print substr($0, 6) }')
for path in ./usr/bin/kafran ./usr/lib/kafran/kafran ./usr/lib/kafran/kafran-chromium \
  ./usr/lib/kafran/kafran-host "./usr/lib/kafran/drive_c/Program Files/Internet Explorer/iexplore.exe" \
  "./usr/lib/kafran/drive_c/Program Files/Internet Explorer/iexplore-window" \
  ./usr/lib/mozilla/native-messaging-hosts/pl.kafran.host.json \
  ./etc/chromium/native-messaging-hosts/pl.kafran.host.json ./etc/firefox-esr/kafran.js \
  "./usr/share/mozilla/extensions/{ec8030f7-c20a-464f-9b0e-13a3a9e97384}/kafran@kafran.pl/manifest.json" \
  ./usr/share/chromium/extensions/kafran/manifest.json \
  ./usr/share/gnome-shell/extensions/kafran@kafran.pl/metadata.json \
  ./usr/share/gnome-shell/extensions/kafran@kafran.pl/extension.js \
  ./usr/share/applications/pl.kafran.Kafran.desktop ./usr/share/doc/kafran/copyright; do
  grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done

root=$work/root
dpkg-deb --extract "$package" "$root"
# Firefox and Chromium each take only their own form of the list of callers.
expect_manifest() {
  local file=$1 callers=$2
  python3 - "$file" "$callers" <<'PY' || fail "$file is not the host manifest it should be"
import json, sys
manifest = json.load(open(sys.argv[1]))
expected = {"name": "pl.kafran.host", "path": "/usr/lib/kafran/kafran-host", "type": "stdio"}
expected.update(json.loads(sys.argv[2]))
sys.exit(any(manifest.get(key) != value for key, value in expected.items()))
PY
}
expect_manifest "$root/usr/lib/mozilla/native-messaging-hosts/pl.kafran.host.json" \
  '{"allowed_extensions": ["kafran@kafran.pl"]}'
expect_manifest "$root/etc/chromium/native-messaging-hosts/pl.kafran.host.json" \
  '{"allowed_origins": ["chrome-extension://gbmidkppmpkjojgpjihdgncokecgfdmn/"]}'
for conffile in /etc/chromium/native-messaging-hosts/pl.kafran.host.json /etc/firefox-esr/kafran.js; do
  dpkg-deb --ctrl-tarfile "$package" | tar -xO ./conffiles | grep -qxF "$conffile" ||
    fail "$conffile is not a configuration file of the package"
done
grep -qxF 'Exec="/usr/bin/kafran"' "$root/usr/share/applications/pl.kafran.Kafran.desktop" ||
  fail "the desktop entry does not start /usr/bin/kafran"

# The extracted package stands in for /usr: its /usr/bin/kafran finds the program beside
# itself. The user's folder is under XDG_DATA_HOME.
installed=$root/usr/lib/kafran
data=$work/home/.local/share
folder=$data/kafran
start() {
  env -u XDG_DATA_HOME HOME="$work/home" QT_QPA_PLATFORM=offscreen "$root/usr/bin/kafran" \
    >"$work/kafran.log" 2>&1 &
  kafran_pid=$!
}
stop() {
  kill "$kafran_pid"
  wait "$kafran_pid" 2>/dev/null || true
  kafran_pid=
}
runs_the_copy() { [ "$(readlink "/proc/$kafran_pid/exe" 2>/dev/null)" == "$folder/kafran" ]; }
await_the_copy() {
  local deadline=$((SECONDS + 20))
  until runs_the_copy; do
    kill -0 "$kafran_pid" 2>/dev/null || { cat "$work/kafran.log" >&2 && fail "kafran ended: $1"; }
    [ "$SECONDS" -lt "$deadline" ] || fail "kafran does not run from $folder/kafran: $1"
    sleep 0.05
  done
}

start
await_the_copy "first start"
cmp -s "$installed/kafran" "$folder/kafran" || fail "the copy differs from the installed program"
[ "$(readlink "$folder/drive_c")" == "$installed/drive_c" ] ||
  fail "the stand-in browser is not linked beside the copy"
stop

# An upgrade replaces the installed program: the next start refreshes the copy and leaves
# the saved sets alone.
printf 'poranek\r\n0\r\n' >"$folder/kafran.txt"
cp "$installed/kafran" "$work/upgrade" && printf 'x' >>"$work/upgrade"
mv "$work/upgrade" "$installed/kafran"
start
await_the_copy "after an upgrade"
cmp -s "$installed/kafran" "$folder/kafran" || fail "the copy was not refreshed after an upgrade"
[ "$(cat "$folder/kafran.txt")" == "$(printf 'poranek\r\n0\r\n')" ] ||
  fail "the saved sets changed"
stop
leftovers=$(find "$folder" -mindepth 1 -maxdepth 1 ! -name kafran ! -name drive_c ! -name kafran.txt)
[ -z "$leftovers" ] || fail "left in $folder: $leftovers"

# A folder in the link's place is the user's: it is not removed, and Kafran does not start.
rm "$folder/drive_c" && mkdir "$folder/drive_c"
if env -u XDG_DATA_HOME HOME="$work/home" "$root/usr/bin/kafran" 2>"$work/error"; then
  fail "kafran started with a folder where the stand-in's link belongs"
fi
grep -q "is $folder/drive_c a folder" "$work/error" || fail "no clear error: $(cat "$work/error")"
[ -d "$folder/drive_c" ] || fail "the user's folder drive_c was removed"
echo "The package is sound: $(basename "$package"), $(stat -c %s "$package") bytes."
