#!/usr/bin/env bash
# The installer as a user runs it, under Wine in a prefix of its own: a silent install
# (/S) without administrator rights into the user's own programs folder, then the files,
# the keys of the installed programs' list and of the browsers' native messaging, the
# manifests (valid JSON in UTF-8 naming the installed host) and the Start menu entry;
# then the silent uninstaller, after a kafran.txt was written: nothing may be left but
# kafran.txt. Once more into a folder with Polish letters, where the manifests must name
# the host in UTF-8.
# Arguments: the tools folder, the state folder (made afresh), the installer, the
# installer's stage; where the build has no host, a stand-in program, the extension's
# folder, the installer's script and the makensis command with the build's defines
# follow, and the test makes an installer with the stand-in as the host, from the same
# script, so that the host's part is tested all the same.
set -euo pipefail
shopt -s inherit_errexit
tools=$1 state=$(realpath -m "$2") installer=$3 stage=$4
shift 4
source "$tools/keyboard-driver.sh"

finish() { "$tools/wine-prefix" stop "$state"; }
trap finish EXIT
"$tools/wine-prefix" start "$state" >/dev/null
export WINEPREFIX="$state/prefix" WINEDEBUG=-all LC_ALL=C.UTF-8
DISPLAY=$(cat "$state/display")
export DISPLAY

if [ ! -f "$stage/kafran-host.exe" ]; then
  standin=$1 extension=$2 script=$3
  shift 3
  cp -r "$stage" "$state/stage"
  cp "$standin" "$state/stage/kafran-host.exe"
  mkdir -p "$state/stage/extension"
  cp "$extension/manifest.json" "$extension/background.js" "$state/stage/extension/"
  installer=$state/kafran-setup-with-host.exe
  "$@" -DKAFRAN_HOST "-DKAFRAN_STAGE=$state/stage" "-DKAFRAN_OUTFILE=$installer" "$script" \
    >"$state/makensis.log" || fail "makensis failed; see $state/makensis.log"
  stage=$state/stage
fi
cp "$installer" "$state/setup.exe"

# The user's own folders, as Windows names them and as Linux finds them.
windows_folder() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
local_appdata=$(windows_folder LOCALAPPDATA)
programs=$(winepath -u "$(windows_folder APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs")
[ -d "$programs" ] || fail "no Start menu folder at $programs"

# A value of a key, "@" for its default; the export is UTF-16, where reg query would print
# in the console's code page and lose Polish letters.
registry_value() {
  rm -f "$state/key.reg"
  wine reg export "$1" "$(winepath -w "$state/key.reg")" >/dev/null 2>&1 || return 0
  iconv -f UTF-16 -t UTF-8 "$state/key.reg" | tr -d '\r' | python3 -c '
import re, sys
name = sys.argv[1]
for line in sys.stdin:
    match = re.match(r"^(@|\"(.*)\")=(.*)$", line.rstrip("\n"))
    if match and (match.group(1) == "@" if name == "@" else match.group(2) == name):
        value = match.group(3)
        if value.startswith("\""):
            value = value[1:-1].replace("\\\\", "\\").replace("\\\"", "\"")
        print(value)' "$2"
}
registry_default() { registry_value "$1" @; }
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kafran'
host_keys=('HKCU\Software\Google\Chrome\NativeMessagingHosts\pl.kafran.host'
  'HKCU\Software\Microsoft\Edge\NativeMessagingHosts\pl.kafran.host'
  'HKCU\Software\Mozilla\NativeMessagingHosts\pl.kafran.host')
manifest_of_key=(chromium chromium firefox)

# A manifest's field, read as JSON from UTF-8; fails on anything else.
manifest_field() {
  python3 -c 'import json, sys; print(json.load(open(sys.argv[1], encoding="utf-8"))[sys.argv[2]])' \
    "$1" "$2"
}

# Installs silently (into the folder given, in Windows' words, or the default), checks what
# is there, writes a kafran.txt, uninstalls silently and checks that only that file is left.
install_and_uninstall() {
  local folder=$1 target unix
  if [ -n "$folder" ]; then
    wine "$state/setup.exe" /S "/D=$folder" || fail "the installer failed for $folder"
    target=$folder
  else
    wine "$state/setup.exe" /S || fail "the installer failed"
    target="$local_appdata\\Programs\\Kafran"
  fi
  unix=$(winepath -u "$target")
  expect_equal "the installed files in $target" \
    "$(cd "$unix" && find . -type f | sort | tr '\n' ' ')" \
    "./CZYTAJ.txt ./extension/background.js ./extension/manifest.json ./kafran-host.exe ./kafran.exe ./odinstaluj.exe ./pl.kafran.host.chromium.json ./pl.kafran.host.firefox.json "
  cmp -s "$unix/kafran-host.exe" "$stage/kafran-host.exe" || fail "kafran-host.exe is not the build's"
  cmp -s "$unix/kafran.exe" "$stage/kafran.exe" || fail "kafran.exe is not the build's"

  local i manifest
  for i in 0 1 2; do
    manifest=$(registry_default "${host_keys[$i]}")
    expect_equal "the manifest registered under ${host_keys[$i]}" "$manifest" \
      "$target\\pl.kafran.host.${manifest_of_key[$i]}.json"
  done
  for browser in chromium firefox; do
    manifest="$unix/pl.kafran.host.$browser.json"
    expect_equal "the host in the $browser manifest" "$(manifest_field "$manifest" path)" \
      "$target\\kafran-host.exe"
    expect_equal "the name in the $browser manifest" "$(manifest_field "$manifest" name)" \
      pl.kafran.host
  done
  expect_equal "the Chromium manifest's callers" \
    "$(manifest_field "$unix/pl.kafran.host.chromium.json" allowed_origins)" \
    "['chrome-extension://gbmidkppmpkjojgpjihdgncokecgfdmn/']"
  expect_equal "the Firefox manifest's callers" \
    "$(manifest_field "$unix/pl.kafran.host.firefox.json" allowed_extensions)" \
    "['kafran@kafran.pl']"

  expect_equal "the name in the installed programs' list" \
    "$(registry_value "$uninstall_key" DisplayName)" Kafran
  expect_equal "the silent uninstaller in the list" \
    "$(registry_value "$uninstall_key" QuietUninstallString)" "\"$target\\odinstaluj.exe\" /S"
  [ -f "$programs/Kafran.lnk" ] || fail "no Start menu entry"
  grep -qa 'kafran.exe' "$programs/Kafran.lnk" || fail "the Start menu entry names no kafran.exe"

  printf 'poranek\r\n0\r\n' >"$unix/kafran.txt"
  # The uninstaller runs on from a copy of itself and ends by deleting the original.
  wine "$unix/odinstaluj.exe" /S || fail "the uninstaller failed"
  uninstalled() { [ ! -e "$unix/odinstaluj.exe" ]; }
  wait_for uninstalled || fail "the uninstaller never finished"
  expect_equal "what the uninstaller left in $target" "$(cd "$unix" && find . | sort | tr '\n' ' ')" \
    ". ./kafran.txt "
  expect_equal "the saved sets after uninstalling" "$(od -c "$unix/kafran.txt")" \
    "$(printf 'poranek\r\n0\r\n' | od -c)"
  for key in "${host_keys[@]}" "$uninstall_key"; do
    ! wine reg query "$key" >/dev/null 2>&1 || fail "$key is left after uninstalling"
  done
  [ ! -e "$programs/Kafran.lnk" ] || fail "the Start menu entry is left after uninstalling"
}

install_and_uninstall ""
# No space in it: Wine would quote the argument, and NSIS takes /D= unquoted only.
install_and_uninstall "$(windows_folder USERPROFILE)\\Łódź\\Kafran"
echo "The installer and the uninstaller went through under Wine."
