#!/usr/bin/env bash
# Opens the dialog with the launcher on a virtual X server, as scripts/run does
# on a display, and reads the window the X server holds: the caption, the
# fixed client size (505 x 405 pixels at 96 dpi), the place at the centre of
# the screen, no minimize or maximize button, a window icon. The run is then
# ended. Without an account set, as the desktop entry starts it from the
# menu, the launcher shows a file chooser instead. Exit 77 (skipped) when the
# X tools are not installed, 1 (failed) instead when OSTREL_REQUIRE_XVFB=1.
#   x11_window_run.sh OSTREL
set -euo pipefail
ostrel=$1
for tool in Xvfb xwininfo xprop; do
  command -v "$tool" >/dev/null || {
    echo "x11_window_run: $tool is missing (scripts/setup installs it)"
    [ "${OSTREL_REQUIRE_XVFB:-}" = 1 ] && exit 1
    exit 77
  }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/ostrel-x11.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
"$ostrel" init "$work/demo.db" --demo >/dev/null

cat >"$work/inside.sh" <<'INSIDE'
#!/usr/bin/env bash
# Runs on the virtual display: $1 ostrel, $2 the account set, $3 the findings file.
set -uo pipefail
unset QT_QPA_PLATFORM
"$1" open "$2" --lang chs >/dev/null 2>&1 &
pid=$!
id=""
for _ in $(seq 1 60); do
  id=$(xwininfo -root -tree 2>/dev/null | grep '"会计期间"' | awk '{print $1}' | head -n 1)
  [ -n "$id" ] && xwininfo -id "$id" | grep -q 'IsViewable' && break
  id=""
  sleep 0.25
done
{
  if [ -n "$id" ]; then
    xwininfo -id "$id"
    xprop -id "$id" WM_NORMAL_HINTS _MOTIF_WM_HINTS
    xprop -id "$id" -notype _NET_WM_ICON | head -n 2
  fi
  kill -0 "$pid" 2>/dev/null && echo "running: yes"
} >"$3"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

# No account set named: a file chooser asks for one.
env -u OSTREL_CONNECT "$1" open --lang en >/dev/null 2>&1 &
pid=$!
for _ in $(seq 1 60); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"Open account set"'; then
    echo "chooser: yes" >>"$3"
    break
  fi
  sleep 0.25
done
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
INSIDE
XDG_RUNTIME_DIR="$work/runtime" "$(dirname "$0")/../support/with_xvfb.sh" \
  bash "$work/inside.sh" "$ostrel" "$work/demo.db" "$work/found.txt"

found="$work/found.txt"
fail() { echo "x11_window_run: $*" >&2; cat "$found" >&2; exit 1; }
grep -q 'running: yes' "$found" || fail "the launcher did not keep the dialog open"
grep -q 'Map State: IsViewable' "$found" || fail "no window captioned 会计期间 was shown"
width=$(awk '/^ *Width:/ {print $2}' "$found")
height=$(awk '/^ *Height:/ {print $2}' "$found")
left=$(awk '/Absolute upper-left X:/ {print $4}' "$found")
top=$(awk '/Absolute upper-left Y:/ {print $4}' "$found")
[ "$width" = 505 ] && [ "$height" = 405 ] || fail "client size ${width}x${height}, not 505x405"
dx=$(( left + width / 2 - 512 )); dy=$(( top + height / 2 - 384 ))
[ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] || fail "not centred on the screen: at $left,$top"
grep -q 'program specified minimum size: 505 by 405' "$found" &&
  grep -q 'program specified maximum size: 505 by 405' "$found" || fail "the size is not fixed"
# _MOTIF_WM_HINTS: flags, functions, decorations. Minimize and maximize are
# function bits 8 and 16 and decoration bits 32 and 64; close is function 32.
read -r functions decorations < <(sed -n 's/^_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = [^,]*, \([^,]*\), \([^,]*\),.*/\1 \2/p' "$found")
[ -n "${functions:-}" ] || fail "no window-manager hints"
(( (functions & 24) == 0 && (decorations & 96) == 0 )) || fail "a minimize or maximize button is offered"
(( (functions & 32) != 0 )) || fail "the close box is missing"
grep -q 'Icon (16 x 16)' "$found" || fail "no window icon"
grep -q 'chooser: yes' "$found" || fail "open without an account set showed no file chooser"
echo "x11_window_run: the dialog's window is shown as designed"
