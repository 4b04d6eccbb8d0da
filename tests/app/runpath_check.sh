#!/usr/bin/env bash
# Reads the dynamic section of every ELF executable and shared object given,
# or found under a folder given, and fails on a RUNPATH or RPATH entry that is
# empty or relative: the dynamic loader reads either against the working
# directory, so a library of the same name there would be loaded instead.
# Absolute entries and entries from $ORIGIN (the binary's own folder) pass.
#   runpath_check.sh FILE_OR_FOLDER...
# With --self-test CC: builds small binaries with good and bad entries and
# fails unless exactly the bad ones are found.
set -euo pipefail

# Prints one line per bad entry of the file; nothing when it has none.
bad_entries() {
  local file=$1 line paths entry
  while IFS= read -r line; do
    paths=${line#*\[}
    paths=${paths%\]*}
    # A trailing ':' is an empty last entry; the read below would drop it.
    [ "${paths: -1}" = ":" ] && echo "$file: empty entry at the end of [$paths]"
    IFS=: read -r -a entries <<<"$paths"
    [ ${#entries[@]} -eq 0 ] && echo "$file: empty entry in [$paths]"
    for entry in "${entries[@]}"; do
      case $entry in
        /* | '$ORIGIN' | '$ORIGIN/'* | '${ORIGIN}' | '${ORIGIN}/'*) ;;
        '') echo "$file: empty entry in [$paths]" ;;
        *) echo "$file: relative entry '$entry' in [$paths]" ;;
      esac
    done
  done < <(readelf -d "$file" 2>/dev/null | grep -E '\((RUNPATH|RPATH)\)' || true)
}

is_elf_program() {
  [ "$(head -c 4 "$1" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 7f454c46 ] || return 1
  readelf -h "$1" 2>/dev/null | grep -Eq 'Type:[[:space:]]+(EXEC|DYN)'
}

check() {
  local found=0 checked=0 target file
  for target in "$@"; do
    while IFS= read -r -d '' file; do
      is_elf_program "$file" || continue
      checked=$((checked + 1))
      local bad
      bad=$(bad_entries "$file")
      if [ -n "$bad" ]; then
        echo "$bad" >&2
        found=1
      fi
    done < <(find "$target" -type f -not -name '*.o' -not -name '*.a' -print0)
  done
  if [ "$checked" -eq 0 ]; then
    echo "runpath_check: no binary found in $*" >&2
    return 1
  fi
  return $found
}

if [ "${1:-}" = "--self-test" ]; then
  cc=$2
  work=$(mktemp -d "${TMPDIR:-/tmp}/ostrel-runpath.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  echo 'int main(void) { return 0; }' >"$work/main.c"
  # runpath, whether the check must find it
  cases=(
    '$ORIGIN/../lib|good'
    '/usr/lib:$ORIGIN|good'
    '/usr/lib:|bad'
    ':/usr/lib|bad'
    '/usr/lib::$ORIGIN|bad'
    'lib|bad'
    '../lib:/usr/lib|bad'
    ':::|bad'
  )
  status=0
  n=0
  for row in "${cases[@]}"; do
    n=$((n + 1))
    runpath=${row%|*}
    want=${row##*|}
    "$cc" -o "$work/case$n" "$work/main.c" "-Wl,--enable-new-dtags,-rpath,$runpath"
    got=good
    check "$work/case$n" 2>/dev/null || got=bad
    if [ "$got" != "$want" ]; then
      echo "runpath_check: RUNPATH [$runpath] judged $got, expected $want" >&2
      status=1
    fi
  done
  exit $status
fi

[ $# -gt 0 ] || { echo "usage: runpath_check.sh FILE_OR_FOLDER... | --self-test CC" >&2; exit 2; }
check "$@"
