#!/usr/bin/env bash
# Runs the GUI tests whose behaviour depends on a real window system (window
# activation for access keys, the calendar popup taking and giving back the
# focus, the focus walk, the busy pointer) on a virtual X server instead of
# the offscreen platform. Exit 77 (skipped) when Xvfb is not installed, 1
# (failed) instead when OSTREL_REQUIRE_XVFB=1.
#   xvfb_gui_run.sh OSTREL_GUI_TESTS
set -euo pipefail
tests=$1
command -v Xvfb >/dev/null || {
  echo "xvfb_gui_run: Xvfb is missing (scripts/setup installs it)"
  [ "${OSTREL_REQUIRE_XVFB:-}" = 1 ] && exit 1
  exit 77
}
work=$(mktemp -d "${TMPDIR:-/tmp}/ostrel-xvfb-gui.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
# Qt's X11 platform connects to D-Bus, whose library keeps a buffer it never
# frees; the loss is the library's, not ours.
printf 'leak:libdbus-1.so\n' >"$work/lsan.supp"
export LSAN_OPTIONS="suppressions=$work/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb "$(dirname "$0")/../support/with_xvfb.sh" \
  "$tests" --gtest_filter='KeyboardTest.*:Languages/AccessKeys.*:DateEntryTest.*:FeedbackTest.*:Languages/WholeYear.*:Engines/BusyWhileSaving.*'
