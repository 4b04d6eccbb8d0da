#!/usr/bin/env bash
# Installs the build tree into a throwaway prefix and runs the installed
# launcher as a user would: --version, init with demo data, and a scripted
# open in English and Traditional Chinese. The installed ostrel must find its
# shared libraries and libOstrel.so in PREFIX/PRIVATE_LIBDIR (RUNPATH $ORIGIN/../PRIVATE_LIBDIR) and
# the catalogs in PREFIX/share/ostrel/resources; nothing may be loaded from the
# build tree. The catalog check alters the installed English catalog, so that
# a caption can only come from there.
#   installed_run.sh CMAKE BUILD_DIR VERSION PRIVATE_LIBDIR
set -euo pipefail
cmake_command=$1
build=$(cd "$2" && pwd)
version=$3
libdir=$4  # the component's own libraries, relative to the prefix

work=$(mktemp -d "${TMPDIR:-/tmp}/ostrel-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
# A blank in the prefix: the desktop entry and the RUNPATH must cope with it.
prefix="$work/an install prefix"
fail() { echo "installed_run: $*" >&2; exit 1; }

"$cmake_command" --install "$build" --prefix "$prefix" >"$work/install.log" || {
  cat "$work/install.log" >&2
  fail "cmake --install failed"
}

for file in bin/ostrel $libdir/libOstrel.so.3 $libdir/libostrel_platform.so $libdir/libostrel_contracts.so $libdir/libostrel_storage.so \
            $libdir/libostrel_host.so $libdir/libostrel_pg.so share/ostrel/resources/en/VexaBase.po share/ostrel/resources/cht/VexaBase.po \
            share/icons/hicolor/scalable/apps/ostrel.svg share/applications/ostrel.desktop include/ostrel/ostrel_abi.h \
            share/man/man1/ostrel.1.gz share/man/man1/ostrel-open.1.gz share/bash-completion/completions/ostrel \
            share/ostrel/registry share/doc/ostrel/copyright; do
  [ -e "$prefix/$file" ] || fail "not installed: $file"
done
# The registration names the library installed under this prefix.
grep -qxF "InprocServer32=$prefix/$libdir/libOstrel.so.3" "$prefix/share/ostrel/registry" ||
  fail "the registration does not name $prefix/$libdir/libOstrel.so.3: $(cat "$prefix/share/ostrel/registry")"

# The installed binaries load nothing from the working directory.
bash "$(dirname "$0")/../app/runpath_check.sh" "$prefix/bin" "$prefix/lib" || fail "an installed RUNPATH has an empty or relative entry"

# The desktop entry is valid and its Exec names the installed launcher, which
# the menu can start whatever PATH holds.
entry="$prefix/share/applications/ostrel.desktop"
desktop-file-validate "$entry" || fail "the desktop entry is not valid"
# The menu speaks the languages the window speaks: each translated Name has
# its Comment.
for locale in $(sed -n 's/^Name\[\([^]]*\)\]=.*/\1/p' "$entry"); do
  grep -q "^Comment\[$locale\]=." "$entry" || fail "the desktop entry has Name[$locale] but no Comment[$locale]"
done
grep -q '^MimeType=' "$entry" && fail "the desktop entry claims file types: $(grep '^MimeType=' "$entry")"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ "$exec_line" = "\"$prefix/bin/ostrel\" open %f" ] || fail "Exec is '$exec_line', not the installed launcher"

# A user's environment without the build tree's helpers, and a registry of
# components of its own.
run_env=(env -u OSTREL_RESOURCE_DIR -u OSTREL_LIBRARY -u LD_LIBRARY_PATH HOME="$work/home"
         XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime")
mkdir -p "$work/home" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
ostrel="$prefix/bin/ostrel"

# The menu's command without a display: the launcher says so (exit 2) instead
# of aborting in Qt, with a file and without one.
eval "set -- ${exec_line% %f}"  # the launcher, unquoted as the menu would, and "open"
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u OSTREL_CONNECT -u OSTREL_RESOURCE_DIR -u OSTREL_LIBRARY
            -u LD_LIBRARY_PATH HOME="$work/home" XDG_CONFIG_HOME="$work/config" PATH=/usr/bin:/bin)
mkdir -p "$work/home" "$work/config"
"${run_env[@]}" "$ostrel" init "$work/menu.db" >/dev/null || fail "init of the menu's account set failed"
for with_file in yes no; do
  command_line=("$1" "$2")
  [ "$with_file" = yes ] && command_line+=("$work/menu.db")
  status=0
  "${no_display[@]}" "${command_line[@]}" >"$work/menu.out" 2>&1 || status=$?
  [ "$status" -eq 2 ] || fail "the menu's command (file: $with_file) without a display ended with $status: $(cat "$work/menu.out")"
  grep -q 'no display' "$work/menu.out" && grep -q -- '--script' "$work/menu.out" ||
    fail "the menu's command (file: $with_file) without a display said: $(cat "$work/menu.out")"
done

out=$("${run_env[@]}" "$ostrel" --version) || fail "--version failed"
[ "$out" = "ostrel $version" ] || fail "--version said '$out', not 'ostrel $version'"

"${run_env[@]}" "$ostrel" init "$work/x.db" --demo >/dev/null || fail "init --demo failed"
[ -s "$work/x.db" ] || fail "init --demo wrote no account set"

printf '%s\n' '{"dump": true}' '{"click": "cmdCancel"}' >"$work/dump.jsonl"

# Runs the scripted open in a language; the transcript goes to $work/out.<lang>,
# the loader's record of every library it initialised to $work/ld.<lang>.*.
open_in() {
  local lang=$1 status=0
  "${run_env[@]}" LD_DEBUG=libs LD_DEBUG_OUTPUT="$work/ld.$lang" \
    "$ostrel" open "$work/x.db" --lang "$lang" --script "$work/dump.jsonl" >"$work/out.$lang" 2>"$work/err.$lang" ||
    status=$?
  [ "$status" -eq 1 ] || { cat "$work/err.$lang" >&2; fail "open --lang $lang ended with $status, not 1 (closed without saving)"; }
  tail -n 1 "$work/out.$lang" | grep -q '"event":"result","WinShow":false' || fail "open --lang $lang: no result line"
}

expect_caption() {
  local lang=$1 caption=$2
  grep -q "\"event\":\"state\",\"caption\":\"$caption\"" "$work/out.$lang" ||
    fail "open --lang $lang: the caption is not '$caption': $(head -c 300 "$work/out.$lang")"
}

open_in en
expect_caption en "Accounting Periods"
grep -q '"caption":"Calendar months"' "$work/out.en" || fail "open --lang en: the check box is not in English"
open_in cht
expect_caption cht "會計期間"

# Every library of the component came from the prefix, none from the build tree.
initialised=$(cat "$work"/ld.en.* | grep -o 'calling init: .*' | sed 's/calling init: //' | sort -u)
for library in libOstrel.so.3 libostrel_platform.so libostrel_contracts.so libostrel_storage.so libostrel_host.so; do
  echo "$initialised" | grep -Eq "^$prefix/(bin/\.\./)?$libdir/$library\$" ||
    fail "$library was not loaded from $prefix/$libdir; loaded: $(echo "$initialised" | grep ostrel || true)"
done
# An SQLite account set needs no PostgreSQL client: its module is not loaded.
if echo "$initialised" | grep -Eq '/(libostrel_pg|libpq)\.so'; then
  fail "an SQLite open loaded the PostgreSQL client: $(echo "$initialised" | grep -E 'libostrel_pg|libpq')"
fi
# libical is opened only by an iCalendar export.
if echo "$initialised" | grep -Eq '/libical[a-z]*\.so'; then
  fail "an open loaded libical: $(echo "$initialised" | grep libical)"
fi
if echo "$initialised" | grep -q "^$build/"; then
  fail "loaded from the build tree: $(echo "$initialised" | grep "^$build/")"
fi

# The installed catalog is the one read.
sed -i 's/^msgstr "Accounting Periods"$/msgstr "Accounting Periods, installed"/' \
  "$prefix/share/ostrel/resources/en/VexaBase.po"
open_in en
expect_caption en "Accounting Periods, installed"

# The read-only commands on the demo account set, in the installed catalog's
# language; the calendar export finds libical.
"${run_env[@]}" "$ostrel" check "$work/x.db" --lang en >"$work/check.out" 2>&1 ||
  fail "check on the demo account set: $(cat "$work/check.out")"
grep -q '^The account set is consistent\.$' "$work/check.out" || fail "check --lang en: $(cat "$work/check.out")"
"${run_env[@]}" "$ostrel" show "$work/x.db" --format ics >"$work/x.ics" || fail "show --format ics failed"
[ "$(grep -c '^BEGIN:VEVENT' "$work/x.ics")" -eq 36 ] || fail "show --format ics: not 36 events"

echo "installed_run: the launcher installed in $prefix runs on its own"
