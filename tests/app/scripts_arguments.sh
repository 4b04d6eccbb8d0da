#!/usr/bin/env bash
# The scripts of the Quick start on first contact: --help prints the script's
# own description and nothing of its code, and an option without its value is
# told as such (exit 2) rather than failing on an unbound variable. None of
# these runs builds or starts anything.
#   scripts_arguments.sh SOURCE_DIR
set -uo pipefail
root=$1
failures=0
fail() { echo "scripts_arguments: $*" >&2; failures=$((failures + 1)); }

for script in run test pg-test-server fuzz bench check-format; do
  [ -x "$root/scripts/$script" ] || continue
  out=$("$root/scripts/$script" --help 2>&1); status=$?
  [ "$status" -eq 0 ] || fail "$script --help ended with $status"
  [ -n "$out" ] || fail "$script --help printed nothing"
  # Code that leaked into the help text: a shell statement or a blank first line.
  if grep -q -E '^(set |root=|[a-z_]+=\$|if |fi$|#!)' <<<"$out"; then
    fail "$script --help printed a stray line: $(grep -E '^(set |root=|[a-z_]+=\$|if |fi$|#!)' <<<"$out" | head -1)"
  fi
  [ -n "$(head -n 1 <<<"$out")" ] || fail "$script --help starts with an empty line"
  grep -q "scripts/$script" <<<"$out" || fail "$script --help shows no usage line"
done

# option, script, what the message names
while read -r script option named; do
  err=$("$root/scripts/$script" "$option" 2>&1 >/dev/null); status=$?
  [ "$status" -eq 2 ] || fail "$script $option without a value ended with $status"
  grep -q 'unbound variable' <<<"$err" && fail "$script $option without a value: $err"
  grep -q -- "$named" <<<"$err" || fail "$script $option without a value said: $err"
done <<'CASES'
run --lang --lang
test --preset --preset
CASES

[ "$failures" -eq 0 ] || exit 1
echo "scripts_arguments: help texts and missing values are handled"
