#!/usr/bin/env bash
# Makes a Wine prefix for the tests of the Running Object Table:
#   rot-prefix.sh <tools folder> <state folder>
# a fresh prefix and display (tools/wine-prefix start), then the service that keeps the
# table (RpcSs) started in it. Wine starts that service on a program's first use of the
# table, but in a fresh prefix the service manager stays busy for a while after wineboot,
# and that first use fails with RPC_S_SERVER_UNAVAILABLE. So it is asked to start until it
# runs, for at most three minutes (a loaded machine has needed one and a half). A prefix
# whose service does not start is taken down again.
set -euo pipefail
shopt -s inherit_errexit
tools=$1 state=$2
"$tools/wine-prefix" start "$state"
deadline=$((SECONDS + 180))
while :; do
  answer=$("$tools/wine-run" "$state" net start rpcss 2>&1 || true)
  if grep -qiE 'already running|started' <<<"$answer" && ! grep -qi 'locked' <<<"$answer"; then
    echo "RpcSs runs in $state."
    exit 0
  fi
  if [ "$SECONDS" -ge "$deadline" ]; then
    echo "RpcSs did not start within three minutes: $answer" >&2
    "$tools/wine-prefix" stop "$state"
    exit 1
  fi
  sleep 2
done
