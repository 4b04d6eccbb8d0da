#!/usr/bin/env bash
# Makes the Debian package from the build tree (CPack's DEB generator over the
# install rules), unpacks it into a throwaway root with dpkg-deb -x and checks
# it as an installed system would see it: the files, the dependencies that
# dpkg-shlibdeps derived, the dynamic section of every ELF file (no RPATH, a
# RUNPATH of $ORIGIN only, every NEEDED library the package's own or one a
# Debian package installed), and lintian without errors. Then the unpacked
# launcher creates an account set, checks it and saves an edit from a script,
# run from another folder with none of the build tree's helpers in its
# environment: its libraries must come from the root, its catalogs too.
#   package_run.sh CPACK BUILD_DIR VERSION PRIVATE_LIBDIR
set -euo pipefail
cpack_command=$1
build=$(cd "$2" && pwd)
version=$3
libdir=$4  # relative to /usr

work=$(mktemp -d "${TMPDIR:-/tmp}/ostrel-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "package_run: $*" >&2; exit 1; }

started=$SECONDS
"$cpack_command" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  fail "cpack failed"
}
arch=$(dpkg --print-architecture)
deb="$work/out/ostrel_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $(basename "$deb"); made: $(ls "$work/out")"
echo "package_run: made $(basename "$deb") in $((SECONDS - started)) s"

[ "$(dpkg-deb -f "$deb" Package)" = ostrel ] || fail "the package is not named ostrel"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
# The dependencies come from the libraries: those the binaries link, and
# those the component opens with dlopen (catalogs, iCalendar export, the
# journal's digests).
depends=$(dpkg-deb -f "$deb" Depends)
for package in libc6 libstdc++6 libqt6widgets6 libsqlite3-0 libpq5 libgettextpo0 libical3 libssl3; do
  echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qxF "$package" || fail "Depends lacks $package: $depends"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
lib="usr/$libdir"
for file in usr/bin/ostrel "$lib/libOstrel.so.3" "$lib/libostrel_platform.so" "$lib/libostrel_contracts.so" \
            "$lib/libostrel_storage.so" "$lib/libostrel_host.so" "$lib/libostrel_pg.so" usr/share/ostrel/resources/en/VexaBase.po \
            usr/share/ostrel/resources/cht/VexaBase.po usr/share/ostrel/registry \
            usr/share/icons/hicolor/scalable/apps/ostrel.svg usr/share/applications/ostrel.desktop \
            usr/share/bash-completion/completions/ostrel usr/share/doc/ostrel/copyright usr/share/doc/ostrel/changelog.gz \
            usr/share/man/man1/ostrel.1.gz usr/share/man/man1/ostrel-init.1.gz usr/share/man/man1/ostrel-open.1.gz \
            usr/share/man/man1/ostrel-check.1.gz usr/share/man/man1/ostrel-show.1.gz usr/share/man/man1/ostrel-history.1.gz \
            usr/share/man/man1/ostrel-repair.1.gz; do
  [ -e "$root/$file" ] || fail "not in the package: $file"
done
# Nothing of the component in a folder that the dynamic loader searches for
# every program.
if find "$root/usr/lib" -maxdepth 2 -name '*.so*' | grep -q .; then
  fail "libraries outside the private folder: $(find "$root/usr/lib" -maxdepth 2 -name '*.so*')"
fi
grep -qxF "InprocServer32=/$lib/libOstrel.so.3" "$root/usr/share/ostrel/registry" ||
  fail "the registration does not name /$lib/libOstrel.so.3: $(cat "$root/usr/share/ostrel/registry")"
grep -qxF 'Exec="/usr/bin/ostrel" open %f' "$root/usr/share/applications/ostrel.desktop" ||
  fail "the desktop entry does not start /usr/bin/ostrel: $(grep '^Exec' "$root/usr/share/applications/ostrel.desktop")"
for page in "$root"/usr/share/man/man1/*.1.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man cannot show $page"
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done
zcat "$root/usr/share/man/man1/ostrel-open.1.gz" | grep -q '^\.SH "EXIT STATUS"' || fail "ostrel-open(1) has no EXIT STATUS"

# Where the system's libraries are, for the NEEDED entries that are not the
# package's own.
ldconfig -p | sed -n 's/^\t\([^ ]*\) (\([^)]*\)) => \(.*\)$/\1 \2 \3/p' >"$work/system-libraries"
elf_files=0
while IFS= read -r -d '' file; do
  head -c 4 "$file" | grep -q 'ELF' || continue
  elf_files=$((elf_files + 1))
  name=${file#"$root"/}
  dynamic=$(readelf -d "$file")
  if echo "$dynamic" | grep -q '(RPATH)'; then fail "$name has an RPATH: $(echo "$dynamic" | grep '(RPATH)')"; fi
  runpath=$(echo "$dynamic" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]$/\1/p')
  # An empty entry means the working directory.
  case $runpath in
    :* | *: | *::*) fail "$name has an empty RUNPATH entry: '$runpath'" ;;
  esac
  IFS=: read -r -a entries <<<"$runpath"
  for entry in "${entries[@]}"; do
    case $entry in
      '$ORIGIN' | '$ORIGIN/'*) ;;
      *) fail "$name has the RUNPATH entry '$entry' ($runpath), not one relative to \$ORIGIN" ;;
    esac
  done
  while read -r needed; do
    # Opened with dlopen on first use, so that no process loads them at start.
    case $needed in
      libcrypto.so.* | libgettextpo.so.* | libical.so.*)
        fail "$name links $needed, which the component opens on first use" ;;
    esac
    [ -e "$root/$lib/$needed" ] && continue
    system=$(awk -v n="$needed" '$1 == n && $2 ~ /x86-64|libc6,/ { print $NF; exit }' "$work/system-libraries")
    [ -n "$system" ] || system=$(awk -v n="$needed" '$1 == n { print $NF; exit }' "$work/system-libraries")
    [ -n "$system" ] || fail "$name needs $needed, which neither the package nor the system has"
    owner=$(dpkg -S "$(readlink -f "$system")" 2>/dev/null || dpkg -S "$system" 2>/dev/null) ||
      fail "$name needs $needed ($system), which no Debian package installed"
    : "$owner"
  done < <(echo "$dynamic" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
done < <(find "$root" -type f -print0)
[ "$elf_files" -ge 6 ] || fail "only $elf_files ELF files in the package"

# lintian: no errors. What it still warns of is listed in the README.
lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || {
  cat "$work/lintian.log" >&2
  fail "lintian found errors"
}

# The unpacked launcher on its own: another folder, a home of its own, no
# build tree helpers in the environment.
mkdir -p "$work/elsewhere" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
cd "$work/elsewhere"
# The package is made from the tests' sanitizer build, whose binaries it strips:
# LeakSanitizer's tracer then crashes at exit (signal 11 in its own thread)
# after a save, which says nothing of the package. Leaks are looked for by the
# tests that run the build tree's binaries.
run=(env -u LD_LIBRARY_PATH -u OSTREL_RESOURCE_DIR -u OSTREL_LIBRARY -u OSTREL_CONNECT HOME="$work/home"
     ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
     XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_DIRS="$root/usr/share" XDG_RUNTIME_DIR="$work/runtime"
     QT_QPA_PLATFORM=offscreen)
ostrel="$root/usr/bin/ostrel"
out=$("${run[@]}" "$ostrel" --version) || fail "--version failed"
[ "$out" = "ostrel $version" ] || fail "--version said '$out'"
"${run[@]}" "$ostrel" init books.db --demo >/dev/null || fail "init --demo failed"
"${run[@]}" "$ostrel" check books.db --lang en >"$work/check.out" 2>&1 || fail "check: $(cat "$work/check.out")"
grep -qx 'The account set is consistent.' "$work/check.out" || fail "check said: $(cat "$work/check.out")"

# The installed English catalog is the one read: change a text there.
sed -i 's/^msgstr "The accounting periods were changed successfully\."$/msgstr "Changed, as the package says."/' \
  "$root/usr/share/ostrel/resources/en/VexaBase.po"
grep -q 'Changed, as the package says' "$root/usr/share/ostrel/resources/en/VexaBase.po" ||
  fail "the success text is not in the packaged English catalog"
year=$("${run[@]}" "$ostrel" show books.db --format json | sed -n 's/.*"startYear": *\([0-9]*\).*/\1/p')
[ -n "$year" ] || fail "show --format json named no start year"
printf '%s\n' '{"answer": "ok"}' '{"click": "chkMonth"}' "{\"edit\": [4, 2], \"text\": \"$year-03-15\"}" \
  '{"click": "cmdOK"}' >save.jsonl
status=0
"${run[@]}" LD_DEBUG=libs LD_DEBUG_OUTPUT="$work/ld" "$ostrel" open books.db --lang en --script save.jsonl \
  >"$work/open.out" 2>"$work/open.err" || status=$?
[ "$status" -eq 0 ] || fail "open --script ended with $status, not 0 (saved): $(cat "$work/open.err")"
grep -q '"text":"Changed, as the package says."' "$work/open.out" ||
  fail "the success box did not come from the packaged catalog: $(cat "$work/open.out")"
initialised=$(cat "$work"/ld.* | grep -o 'calling init: .*' | sed 's/calling init: //' | sort -u)
for library in libOstrel.so.3 libostrel_platform.so libostrel_contracts.so libostrel_storage.so libostrel_host.so; do
  echo "$initialised" | grep -Eq "^$root/usr/(bin/\.\./)?$libdir/$library\$" ||
    fail "$library was not loaded from the package: $(echo "$initialised" | grep ostrel || true)"
done
if echo "$initialised" | grep -q "^$build/"; then fail "loaded from the build tree: $(echo "$initialised" | grep "^$build/")"; fi
"${run[@]}" "$ostrel" check books.db --lang en >"$work/check.out" 2>&1 || fail "check after the save: $(cat "$work/check.out")"
"${run[@]}" "$ostrel" history books.db --json >"$work/history.json" || fail "history failed"
grep -q "\"$year-03-15 00:00:00\"" "$work/history.json" || fail "the journal has no entry of the save: $(head -c 400 "$work/history.json")"

echo "package_run: $(basename "$deb") unpacked and run on its own"
