#!/usr/bin/env bash
# The dialog as a screen reader meets it: on a virtual X server of its own and
# a D-Bus session of its own, where the accessibility bus and registry start
# on demand, accessibility_check.py reads the window's accessible tree over
# AT-SPI in each language, in Simplified Chinese changes the layout and the
# start period and saves through AT-SPI alone, then checks the account set,
# and reads why a closed ledger's boxes and dates are locked. Exit 77
# (skipped) when the tools are not installed, 1 (failed) instead when
# OSTREL_REQUIRE_XVFB=1.
#   accessibility_run.sh OSTREL
set -euo pipefail
ostrel=$1
here=$(cd "$(dirname "$0")" && pwd)
# Debian's own Python, which the AT-SPI bindings are installed for; another
# python3 first on PATH has none.
python=/usr/bin/python3
missing() {
  echo "accessibility_run: $1 is missing (scripts/setup installs it)"
  [ "${OSTREL_REQUIRE_XVFB:-}" = 1 ] && exit 1
  exit 77
}
for tool in Xvfb dbus-run-session; do
  command -v "$tool" >/dev/null || missing "$tool"
done
[ -x /usr/libexec/at-spi-bus-launcher ] || missing "at-spi2-core"
[ -x "$python" ] && "$python" -c 'import gi; gi.require_version("Atspi", "2.0"); from gi.repository import Atspi' \
  2>/dev/null || missing "python3-pyatspi (Python's AT-SPI bindings)"

work=$(mktemp -d "${TMPDIR:-/tmp}/ostrel-a11y.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
status=0
# Simplified Chinese also saves an edit; a closed ledger is read in English.
for run in "chs --edit" en cht "en --closed"; do
  read -r lang mode <<<"$run"
  db="$work/${run// /}.db"
  "$ostrel" init "$db" --demo >/dev/null
  edit=()
  [ -n "${mode:-}" ] && edit=("$mode")
  # No session of the person's may leak in: the bus, the display and the
  # runtime folder are the run's own.
  env -u DBUS_SESSION_BUS_ADDRESS -u AT_SPI_BUS_ADDRESS XDG_RUNTIME_DIR="$work/runtime" \
    "$here/../support/with_xvfb.sh" dbus-run-session -- \
    "$python" "$here/accessibility_check.py" "$ostrel" "$db" "$lang" "${edit[@]}" \
    > >(grep -v 'SpiRegistry daemon is running') \
    2> >(grep -v -e 'Failed to set fd limit' -e 'Activating service' -e 'Successfully activated' \
           -e 'SpiRegistry daemon is running' -e 'X connection to .* broken' >&2) || status=1
done
exit "$status"
