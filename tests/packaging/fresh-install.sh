#!/usr/bin/env bash
# Installs the Debian package into a fresh Debian 12 in a folder, as on a new machine,
# and checks it there: apt takes it with every library it needs, each program finds its
# libraries, Kafran starts for a user from that user's own copy, and apt remove takes
# everything away but the user's saved sets. Run by hand, as root (it needs debootstrap,
# the network to the package mirror, and about three minutes for a new folder); not part
# of ctest.
# Needs debootstrap (apt install debootstrap).
# Arguments: the package (kafran_<version>_amd64.deb), and optionally the folder for the
# system (made when missing; default a new temporary one, removed afterwards).
set -euo pipefail
shopt -s inherit_errexit
package=$(realpath "$1")
root=${2:-}
keep_root=1
if [ -z "$root" ]; then
  root=$(mktemp -d /var/tmp/kafran-fresh.XXXXXX)
  keep_root=
  # The system's root folder, which every user must be able to enter.
  chmod 755 "$root"
fi
mounts=(proc sys dev dev/pts)
finish() {
  local mount index
  # Never leave the host's /dev or /proc bound inside a folder that may be removed.
  for ((index = ${#mounts[@]} - 1; index >= 0; index--)); do
    mount=$root/${mounts[index]}
    ! mountpoint -q "$mount" || umount "$mount" || umount -l "$mount"
  done
  [ -n "$keep_root" ] || rm -rf "$root"
}
trap finish EXIT

if [ ! -x "$root/bin/bash" ]; then
  # The mirror this machine's own apt uses: deb822 sources first, then the one-line form.
  mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null |
    head -n 1)
  [ -n "$mirror" ] || mirror=$(sed -n 's/^deb  *\(\[[^]]*\]  *\)\?\([^ ]*\).*/\2/p' \
    /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null | head -n 1)
  if [ -z "$mirror" ]; then
    echo "This machine's apt names no package mirror (in /etc/apt/sources.list or" >&2
    echo "/etc/apt/sources.list.d/): there is nothing to make a fresh Debian 12 from." >&2
    exit 1
  fi
  echo "Making a fresh Debian 12 in $root from $mirror ..."
  debootstrap --variant=minbase bookworm "$root" "$mirror" \
    >"$root.debootstrap.log" 2>&1 || { tail -n 5 "$root.debootstrap.log" >&2 && exit 1; }
  rm -f "$root.debootstrap.log"
fi
# The same package sources as this machine, security updates included.
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
  cp /etc/apt/sources.list.d/debian.sources "$root/etc/apt/sources.list.d/"
  : >"$root/etc/apt/sources.list"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$package" "$root/tmp/"
for mount in "${mounts[@]}"; do
  mountpoint -q "$root/$mount" || mount --bind "/$mount" "$root/$mount"
done

chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  DEBIAN_FRONTEND=noninteractive bash -s "$(basename "$package")" <<'INSIDE'
set -euo pipefail
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
apt-get update -qq
apt-get install -y -qq "/tmp/$1" >/tmp/apt.log 2>&1 ||
  { tail -n 20 /tmp/apt.log; fail "apt could not install the package"; }
echo "Installed: $(dpkg-query -W -f='${Package} ${Version}, ${Installed-Size} kB' kafran)"
missing=$(find /usr/lib/kafran -type f -perm -u+x -exec ldd {} + | grep 'not found' || true)
[ -z "$missing" ] || fail "libraries not found: $missing"

# A new user (a system kept from an earlier run has them already: their folder goes).
id person >/dev/null 2>&1 || useradd --create-home person
rm -rf /home/person/.local/share/kafran
# The starter becomes the program it starts, so its process id is Kafran's.
su person -s /bin/bash -c 'QT_QPA_PLATFORM=offscreen kafran >/tmp/kafran.log 2>&1 &
  kafran=$!
  for step in $(seq 200); do
    if [ "$(readlink /proc/$kafran/exe)" == ~/.local/share/kafran/kafran ]; then
      kill $kafran
      exit 0
    fi
    sleep 0.1
  done
  kill $kafran
  exit 1' || { cat /tmp/kafran.log || true; fail "kafran did not run from the user's own copy"; }
printf 'poranek\r\n0\r\n' >/home/person/.local/share/kafran/kafran.txt

apt-get remove -y -qq kafran >/tmp/apt.log 2>&1 ||
  { tail -n 20 /tmp/apt.log; fail "apt could not remove kafran"; }
left=$(ls -d /usr/lib/kafran /usr/bin/kafran /usr/share/chromium/extensions/kafran \
  /usr/lib/mozilla/native-messaging-hosts/pl.kafran.host.json 2>/dev/null || true)
[ -z "$left" ] || fail "left after apt remove: $left"
[ -s /home/person/.local/share/kafran/kafran.txt ] || fail "apt remove took the user's saved sets"
echo "Installed, started and removed on a fresh Debian 12."
INSIDE
