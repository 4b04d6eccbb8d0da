#!/usr/bin/env bash
# Runs a command on a virtual X server of its own (1024 x 768, 24 bits,
# 96 dpi, no TCP) and answers the command's exit status. The server picks a
# free display itself and says which (-displayfd), so that runs in parallel,
# also those of other checkouts on the same machine, never take the same one.
#   with_xvfb.sh COMMAND [ARGUMENTS...]
set -euo pipefail
work=$(mktemp -d "${TMPDIR:-/tmp}/ostrel-xvfb.XXXXXX")
server=""
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp 3>"$work/display" 2>"$work/server.log" &
server=$!
for _ in $(seq 1 200); do
  [ -s "$work/display" ] && break
  kill -0 "$server" 2>/dev/null || { echo "with_xvfb: Xvfb did not start" >&2; cat "$work/server.log" >&2; exit 1; }
  sleep 0.05
done
[ -s "$work/display" ] || { echo "with_xvfb: Xvfb gave no display in 10 s" >&2; exit 1; }
status=0
DISPLAY=":$(head -n 1 "$work/display")" "$@" || status=$?
exit "$status"
