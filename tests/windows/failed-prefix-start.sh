#!/usr/bin/env bash
# A prefix whose first boot fails takes its virtual display down with it: tools/wine-prefix
# start, with a wineboot that notes the display's process and fails, exits with an error
# and leaves no Xvfb running and no display noted in its state folder.
# Argument: the tools folder.
set -euo pipefail
shopt -s inherit_errexit
tools=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

mkdir "$scratch/bin"
cat >"$scratch/bin/wineboot" <<'WINEBOOT'
#!/usr/bin/env bash
cat "$(dirname "$WINEPREFIX")/xvfb.pid" >"$KAFRAN_SEEN_XVFB"
exit 1
WINEBOOT
chmod +x "$scratch/bin/wineboot"

state=$scratch/state
status=0
PATH="$scratch/bin:$PATH" KAFRAN_SEEN_XVFB="$scratch/xvfb" \
  "$tools/wine-prefix" start "$state" >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" -ne 0 ] || fail "the start succeeded although wineboot failed"
grep -q wineboot "$scratch/err" || fail "the start does not say what failed: $(cat "$scratch/err")"
[ -s "$scratch/xvfb" ] || fail "wineboot never ran, so the display was never up"
xvfb=$(cat "$scratch/xvfb")
for _ in $(seq 50); do
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$xvfb" 2>/dev/null; then
  kill "$xvfb"
  fail "the display's Xvfb ($xvfb) still runs after the failed start"
fi
for left in xvfb.pid display display-number; do
  [ ! -e "$state/$left" ] || fail "the failed start left $left behind"
done
echo "A failed start left nothing running."
