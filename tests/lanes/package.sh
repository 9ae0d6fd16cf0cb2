#!/usr/bin/env bash
# The package lane: what a user and a packager do, on Linux and for Windows.
# 1. The README's first command, run as it stands in a copy of the sources
#    (at a path with a space) whose build cannot find GoogleTest: it builds
#    the two programs and nothing else, and runs the demo.
# 2. The manual pages render without a warning and within 80 columns, in
#    English and Polish; mandoc -Tlint finds nothing above STYLE and no
#    long line; the sections stand in man-pages(7)'s order, BUGS among
#    them, and .TH carries the date of the page's last change.
# 3. The README's package command, twice: in place under umask 022 and
#    TZ=UTC, and in another folder, later, under umask 027 and
#    TZ=Europe/Warsaw. The .deb and the .tar.gz are byte-identical, their
#    times the last commit's; the .deb holds exactly its files, complete
#    control data (Section utils, Depends on the C library), passes lintian
#    -EvIL +pedantic, and its programs are stripped and hardened.
# 4. The README's install and uninstall commands: the tarball into a fresh
#    ~/.local, `cmake --install --strip` and its manifest; `man` finds the
#    pages; the removal leaves no file. With CI=true as root also the .deb,
#    installed with apt and removed again, leaving nothing.
# 5. A packager's flags win: a build given dpkg-buildflags' flags under
#    DEB_BUILD_MAINT_OPTIONS=hardening=-all (in the environment, or the
#    option alone) has none of the project's hardening flags.
# 6. The Windows ZIP and MSI, built twice the same way: byte-identical, with
#    the licence and the changelog, and both .exe carry their version
#    resource, manifest and icon (tests/tools/check_exe_resources.py). The
#    MSI is installed under Wine, the programs run by name, an upgrade from
#    an older MSI replaces it, and its removal leaves nothing
#    (tests/lanes/windows_msi.py).
# SHA256SUMS beside the packages of each build checks out with sha256sum -c.
set -u
lane_name=package
source "$(dirname "$0")/lane.bash"

need_command cmake "Debian package cmake"
need_command c++ "Debian package g++"
need_command git "Debian package git"
need_command gzip "Debian package gzip"
need_command tar "Debian package tar"
need_command dpkg-deb "Debian package dpkg"
need_command dpkg-shlibdeps "Debian package dpkg-dev"
need_command file "Debian package file"
need_command man "Debian package man-db"
need_command groff "Debian package groff"
need_command mandoc "Debian package mandoc"
need_command lintian "Debian package lintian"
need_command hardening-check "Debian package devscripts"
need_command python3 "Debian package python3"
need_command x86_64-w64-mingw32-g++-posix "Debian package g++-mingw-w64-x86-64"
need_command iconv "Debian package libc-bin"
need_command sha256sum "Debian package coreutils"
need_command dpkg-buildflags "Debian package dpkg-dev"
need_command wixl "Debian package wixl"
need_command msibuild "Debian package msitools"
need_command msiinfo "Debian package msitools"
need_command wine "Debian packages wine and wine64"
need_command wineserver "Debian packages wine and wine64"
check_missing

work=$(mktemp -d /tmp/package-lane.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "package lane: $*"; exit 1; }

pages=(docs/man/kadrun.1 docs/man/rubrik.1 docs/man/pl/kadrun.1 docs/man/pl/rubrik.1)
programs_and_pages=(bin/kadrun bin/rubrik
  share/man/man1/kadrun.1.gz share/man/man1/rubrik.1.gz
  share/man/pl/man1/kadrun.1.gz share/man/pl/man1/rubrik.1.gz)
doc=share/doc/kalejdor-siatkon
# What each way of installing puts in place, under its prefix.
list() { printf '%s\n' "$@" | sort | tr '\n' ' '; }
wanted_install=$(list "${programs_and_pages[@]}" "$doc/LICENSE" "$doc/CHANGELOG.md")
wanted_deb=$(list "${programs_and_pages[@]}" "$doc/copyright" "$doc/changelog.gz" \
  "$doc/changelog.Debian.gz" "$doc/README.md.gz" "$doc/examples/dane.txt" \
  "$doc/examples/zdjecia/jezioro.png" "$doc/examples/zdjecia/las.png" \
  "$doc/examples/zdjecia/szachownica.png" "$doc/examples/zdjecia/tarcza.png")
# installed_files PREFIX: the files under an install prefix.
installed_files() {
  (cd "$1" && find . ! -type d | sed 's|^\./||' | sort | tr '\n' ' ')
}

# readme_block PATTERN: sets readme_command to the README's first command
# block line (indented by four spaces) that matches PATTERN, as the user
# would copy it; readme_inline PATTERN the same for an inline `command`.
readme_block() {
  readme_command=$(sed -n 's/^    //p' "$root/README.md" | grep -m1 -E -- "$1")
  [ -n "$readme_command" ] || fail "the README shows no command matching: $1"
}
readme_inline() {
  readme_command=$(grep -o '`[^`]*`' "$root/README.md" | tr -d '`' | grep -m1 -E -- "$1")
  [ -n "$readme_command" ] || fail "the README names no command matching: $1"
}

echo "--- the README's first command, in a copy without a test framework"
copy="$work/a copy of the sources"
mkdir -p "$copy/build"
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
  xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
  tar --null -T - -cf -) | tar -xf - -C "$copy" || fail "cannot copy the sources"
# The build folder the command makes, seeded so that GoogleTest is not found.
printf '%s\n' "CMAKE_DISABLE_FIND_PACKAGE_GTest:BOOL=ON" \
  "GOOGLETEST_SOURCE_DIR:PATH=$work/no-googletest" >"$copy/build/CMakeCache.txt"
first=$(sed -n '/^    /{s/^    //;p;q}' "$root/README.md")
echo "\$ $first"
touch "$work/before-first"
(cd "$copy" && bash -c "$first") >"$work/first.log" 2>&1 ||
  { cat "$work/first.log"; fail "the README's first command fails"; }
grep -q "GoogleTest not found" "$work/first.log" || fail "GoogleTest was found after all"
built=$(cd "$copy/build" && find . -type f -perm -u+x -newer "$work/before-first" |
  grep -v '^\./CMakeFiles/' | sed 's|^\./||' | sort | tr '\n' ' ')
[ "$built" = "kadrun/kadrun rubrik/rubrik " ] || fail "it built more than the two programs: $built"
for page in zdjecia/ani0000.htm dane.htm; do
  [ -s "$copy/build/demo/$page" ] || fail "the demo wrote no $page"
done
echo "the two programs built, the demo wrote its pages"

echo "--- the manual pages"
for page in "${pages[@]}"; do
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$root/$page" 2>&1 >/dev/null)
  [ -z "$out" ] || fail "man --warnings $page:
$out"
  out=$(groff -k -ww -z -man -Tutf8 "$root/$page" 2>&1)
  [ -z "$out" ] || fail "groff -ww $page:
$out"
  # Columns are characters: the Polish letters are two bytes each.
  wide=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$root/$page" 2>/dev/null |
    python3 -c 'import sys
for n, line in enumerate(sys.stdin.read().split("\n"), 1):
    if len(line) > 80: print("line %d, %d columns: %s" % (n, len(line), line))')
  [ -z "$wide" ] || fail "$page is wider than 80 columns at MANWIDTH=80:
$wide"
  # mandoc counts a line's bytes after turning each letter beyond ASCII
  # into an escape (ą is \[u0105], 8 bytes): a Polish line must be short
  # enough in that count. Only STYLE notes other than line length pass.
  notes=$(mandoc -Tlint -W all "$root/$page" 2>&1 |
    grep -v -E "^mandoc: [^:]*:[0-9]+:[0-9]+: STYLE: " ; mandoc -Tlint -W style "$root/$page" 2>&1 |
    grep -E "input text line longer than 80 bytes")
  [ -z "$notes" ] || fail "mandoc -Tlint $page (break the lines it names; each letter beyond ASCII counts 8):
$notes"
  # The sections in man-pages(7)'s order; ARGUMENT and DIALOGUE stand where
  # OPTIONS would, WINDOWS AND POSIX where NOTES would. BUGS is there.
  python3 - "$root/$page" <<'PY' || exit 1
import sys
order = [("NAME", "NAZWA"), ("SYNOPSIS", "SKŁADNIA"), ("DESCRIPTION", "OPIS"),
         ("ARGUMENT",), ("DIALOGUE", "PRZEBIEG PRACY"), ("EXIT STATUS", "KOD WYJŚCIA"),
         ("ENVIRONMENT", "ŚRODOWISKO"), ("FILES", "PLIKI"),
         ("WINDOWS AND POSIX", "WINDOWS I POSIX"), ("BUGS", "BŁĘDY"),
         ("EXAMPLES", "PRZYKŁADY"), ("SEE ALSO", "ZOBACZ TAKŻE")]
place = {name: i for i, names in enumerate(order) for name in names}
sections = [line[4:].strip().strip('"') for line in open(sys.argv[1], encoding="utf-8")
            if line.startswith(".SH ")]
unknown = [s for s in sections if s not in place]
if unknown:
    sys.exit("package lane: %s: sections of no known place: %s" % (sys.argv[1], unknown))
if [place[s] for s in sections] != sorted(place[s] for s in sections):
    sys.exit("package lane: %s: sections not in man-pages(7)'s order: %s" % (sys.argv[1], sections))
if not {"BUGS", "BŁĘDY"} & set(sections):
    sys.exit("package lane: %s has no BUGS section" % sys.argv[1])
PY
  # .TH carries the page's own date: that of its last change (the last
  # commit that changed it, merges aside, or today while it has changes not
  # committed; a shallow clone has no history to tell).
  th_date=$(sed -n 's/^\.TH [^ ]* [^ ]* \([0-9-]*\) .*/\1/p' "$root/$page")
  changed=""
  if [ -n "$(git -C "$root" status --porcelain -- "$page")" ]; then
    changed=$(TZ=UTC date +%Y-%m-%d)
  elif [ "$(git -C "$root" rev-parse --is-shallow-repository)" = false ]; then
    changed=$(TZ=UTC git -C "$root" log -1 --no-merges --format=%cd \
      --date=format-local:%Y-%m-%d -- "$page")
  fi
  [[ $th_date =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] || fail "$page: .TH has no date: $th_date"
  [ -z "$changed" ] || [ "$th_date" = "$changed" ] ||
    fail "$page: .TH says $th_date, the page last changed on $changed: give .TH that date"
  echo "$page: no warnings, within 80 columns, sections in order with BUGS, dated $th_date"
done

echo "--- the .deb and the .tar.gz, twice"
readme_block '--target package'
package_command=$readme_command
echo "\$ $package_command"
rm -rf "$root/build-pkg"
(cd "$root" && umask 022 && TZ=UTC bash -c "$package_command") >"$work/package-a.log" 2>&1 ||
  { cat "$work/package-a.log"; fail "the README's package command fails"; }
# The same command, later, from another folder (with a space), with
# another umask and time zone.
second="$work/second build"
mkdir -p "$second"
sleep 1
(cd "$second" && umask 027 && TZ=Europe/Warsaw \
  bash -c "${package_command//-S ./-S \"$root\"}") >"$work/package-b.log" 2>&1 ||
  { cat "$work/package-b.log"; fail "the package command fails in $second"; }
build=$root/build-pkg
debs=("$build"/*.deb) tars=("$build"/*.tar.gz)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single .deb in $build"
[ ${#tars[@]} -eq 1 ] && [ -f "${tars[0]}" ] || fail "no single .tar.gz in $build"
deb=${debs[0]} tgz=${tars[0]}
for made in "$deb" "$tgz"; do
  name=$(basename "$made")
  [ -f "$second/build-pkg/$name" ] || fail "the second build made no $name"
  cmp "$made" "$second/build-pkg/$name" ||
    fail "$name differs between two builds (umask 022 and 027, TZ UTC and Europe/Warsaw)"
done
echo "$(basename "$deb") and $(basename "$tgz"): byte-identical in both builds"
# check_sums FOLDER NAME...: SHA256SUMS there lists exactly these files, and
# sha256sum -c agrees.
check_sums() {
  local folder=$1; shift
  local listed
  listed=$(awk '{print $2}' "$folder/SHA256SUMS" 2>/dev/null | tr '\n' ' ')
  [ "$listed" = "$(list "$@")" ] || fail "$folder/SHA256SUMS lists: $listed"
  (cd "$folder" && sha256sum --strict -c SHA256SUMS) || fail "sha256sum -c $folder/SHA256SUMS"
}
check_sums "$build" "$(basename "$deb")" "$(basename "$tgz")"
epoch=$(git -C "$root" log -1 --format=%ct)
stamp=$(TZ=UTC date -d "@$epoch" '+%Y-%m-%d %H:%M')
others=$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv | awk -v s="$stamp" '$4 " " $5 != s')
[ -z "$others" ] || fail "files of the .deb not dated $stamp (the last commit):
$others"
others=$(TZ=UTC tar -tvzf "$tgz" | awk -v s="$stamp" '$4 " " $5 != s')
[ -z "$others" ] || fail "files of the .tar.gz not dated $stamp (the last commit):
$others"

dpkg-deb -c "$deb"
listed=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort | tr '\n' ' ')
[ "$listed" = "$wanted_deb" ] || fail "the .deb holds: $listed"
dpkg-deb -c "$deb" | awk '$2 != "root/root" {bad=1} END {exit bad}' ||
  fail "files of the .deb are not owned by root"
dpkg-deb -c "$deb" | awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" {bad=1} END {exit bad}' ||
  fail "folders of the .deb are not 0755"
for field in Package Version Architecture Maintainer Depends Section Priority Description; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "the .deb has no $field field"
done
[ "$(dpkg-deb -f "$deb" Section)" = utils ] || fail "the .deb's Section is not utils"
dpkg-deb -f "$deb" Depends | grep -q libc6 || fail "the .deb's Depends lacks the C library"
echo "$(basename "$deb"): $(dpkg-deb -f "$deb" Package) $(dpkg-deb -f "$deb" Version), Section $(dpkg-deb -f "$deb" Section), Depends: $(dpkg-deb -f "$deb" Depends)"

lintian_args=(-EvIL +pedantic)
[ "$(id -u)" -ne 0 ] || lintian_args+=(--allow-root)
tags=$(lintian "${lintian_args[@]}" "$deb" 2>&1)
echo "${tags:-lintian: no tags}"
# Errors, warnings and pedantic notes fail, and so do the notes of
# unstripped, unhardened programs; other notes are shown.
bad=$(echo "$tags" | grep -E '^[EWP]: |binary-has-unneeded-section|hardening-no-|unstripped|non-standard-dir-perm')
[ -z "$bad" ] || fail "lintian:
$bad"

mkdir -p "$work/deb" "$work/tgz"
dpkg-deb -x "$deb" "$work/deb"
for program in kadrun rubrik; do
  exe=$work/deb/usr/bin/$program
  file -b "$exe" | grep -q ', stripped' || fail "$program is not stripped: $(file -b "$exe")"
  report=$(hardening-check "$exe")
  for item in "Position Independent Executable" "Stack protected" \
    "Fortify Source functions" "Read-only relocations" "Immediate binding"; do
    echo "$report" | grep -q "^ $item: yes" ||
      fail "hardening-check $program: not yes for $item
$report"
  done
done
echo "both programs stripped; hardening-check: PIE, stack protector, fortify, RELRO, BIND_NOW"
tar -xzf "$tgz" -C "$work/tgz"
top=$(tar -tzf "$tgz" | cut -d/ -f1 | sort -u)
[ "$(echo "$top" | wc -l)" -eq 1 ] || fail "the .tar.gz has more than one top folder: $top"
in_tar=$(installed_files "$work/tgz/$top")
[ "$in_tar" = "$wanted_install" ] || fail "the .tar.gz holds: $in_tar"
cmp "$work/tgz/$top/$doc/LICENSE" "$root/LICENSE" || fail "the .tar.gz's LICENSE"
cmp "$work/tgz/$top/$doc/CHANGELOG.md" "$root/CHANGELOG.md" || fail "the .tar.gz's CHANGELOG.md"
zcmp "$work/deb/usr/$doc/README.md.gz" "$root/README.md" || fail "the .deb's README.md.gz"
cmp "$work/deb/usr/$doc/examples/dane.txt" "$root/examples/dane.txt" || fail "the .deb's examples"
# The copyright file holds the licence's text.
python3 - "$work/deb/usr/$doc/copyright" "$root/LICENSE" <<'PY' || exit 1
import sys
copyright_text, licence = (open(p, encoding="utf-8").read() for p in sys.argv[1:])
body = licence[licence.index("Permission is hereby"):].strip()
paragraph = "\n".join(" " + (line or ".") for line in body.split("\n"))
for needed in ("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n",
               "Files: *\nCopyright: 2026 Kalejdor and Siatkon contributors\nLicense: Expat\n",
               "License: Expat\n" + paragraph + "\n"):
    if needed not in copyright_text:
        sys.exit("package lane: the copyright file lacks:\n" + needed)
PY

# try_installed WHERE BIN_DIR MAN_DIR: the programs run and man shows their
# pages, English and Polish.
try_installed() {
  local where=$1 bin=$2 mandir=$3 out
  # MANPATH rather than -M: with -M man looks in no language folder.
  local man=(env LC_ALL=C.UTF-8 MANWIDTH=80)
  [ -z "$mandir" ] || man+=(MANPATH="$mandir")
  man+=(man)
  out=$(cd "$work" && "$bin/kadrun" </dev/null) || fail "$where: kadrun fails"
  echo "$out" | grep -q "Kalejdor 1.5" || fail "$where: kadrun does not start"
  out=$(cd "$work" && "$bin/rubrik" </dev/null) || fail "$where: rubrik fails"
  echo "$out" | grep -q "Siatkon 2.4" || fail "$where: rubrik does not start"
  for program in kadrun rubrik; do
    out=$("${man[@]}" "$program" 2>&1) ||
      fail "$where: man $program fails: $out"
    echo "$out" | grep -q "^EXIT STATUS" || fail "$where: man $program shows no English page"
    out=$("${man[@]}" -L pl "$program" 2>&1) ||
      fail "$where: man -L pl $program fails: $out"
    echo "$out" | grep -q "^KOD WYJŚCIA" || fail "$where: man -L pl $program shows no Polish page"
  done
  echo "$where: both programs run, man shows both pages in English and Polish"
}
# no_files_left WHERE FOLDER: a removal left folders only.
no_files_left() {
  local left
  left=$(find "$2" ! -type d)
  [ -z "$left" ] || fail "$1 left: $left"
}

echo "--- the README's install and uninstall commands"
try_installed ".deb unpacked" "$work/deb/usr/bin" "$work/deb/usr/share/man"
# The tarball, into a ~/.local that does not exist yet.
home=$work/home
# run_readme COMMAND: runs a command of the README from the checkout, with
# the lane's own home folder.
run_readme() {
  echo "\$ $1"
  (cd "$root" && HOME=$home bash -c "$1") >/dev/null || fail "\`$1\` fails"
}
readme_block '^mkdir -p ~/.local && tar -xzf'
run_readme "$readme_command"
[ "$(installed_files "$home/.local")" = "$wanted_install" ] ||
  fail "the tarball put in ~/.local: $(installed_files "$home/.local")"
try_installed "tarball in ~/.local" "$home/.local/bin" "$home/.local/share/man"
readme_inline '^tar -tzf .*xargs'
run_readme "$readme_command"
no_files_left "removing the tarball's files" "$home/.local"

# cmake --install --strip, and its manifest.
prefix="$work/install prefix"
readme_block '^cmake --install build-pkg'
run_readme "${readme_command/\/usr\/local/\"$prefix\"}"
[ "$(installed_files "$prefix")" = "$wanted_install" ] ||
  fail "cmake --install put in place: $(installed_files "$prefix")"
for program in kadrun rubrik; do
  file -b "$prefix/bin/$program" | grep -q ', stripped' || fail "cmake --install --strip: $program not stripped"
done
try_installed "cmake --install" "$prefix/bin" "$prefix/share/man"
readme_inline '^xargs .*install_manifest'
run_readme "${readme_command/sudo /}"
no_files_left "removing the install manifest's files" "$prefix"

if in_ci && [ "$(id -u)" -eq 0 ]; then
  package=$(dpkg-deb -f "$deb" Package)
  if dpkg -s "$package" >/dev/null 2>&1; then
    fail "$package is installed already; the lane would replace it"
  fi
  installed_paths=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print substr($6, 2)}')
  if command -v apt-get >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >"$work/apt.log" 2>&1 ||
      { cat "$work/apt.log"; fail "apt-get install $deb fails"; }
  else
    dpkg -i "$deb" || fail "dpkg -i fails"
  fi
  trap 'dpkg -r "$package" >/dev/null; rm -rf "$work"' EXIT
  [ "$(command -v kadrun)" = /usr/bin/kadrun ] || fail "kadrun is not on PATH after the install"
  try_installed "installed .deb" /usr/bin ""
  if command -v apt-get >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -q "$package" >"$work/apt.log" 2>&1 ||
      { cat "$work/apt.log"; fail "apt-get remove $package fails"; }
  else
    dpkg -r "$package" >/dev/null || fail "dpkg -r fails"
  fi
  trap 'rm -rf "$work"' EXIT
  ! dpkg -s "$package" >/dev/null 2>&1 || fail "$package is still known to dpkg after its removal"
  for path in $installed_paths; do
    [ ! -e "$path" ] || fail "the removal left $path"
  done
  [ ! -e "/usr/$doc" ] || fail "the removal left /usr/$doc"
  echo "installed .deb: removed with nothing left"
else
  echo "(not installed into the system: that is done with CI=true as root)"
fi

echo "--- a packager's flags win"
# Only rubrik is built: the flags are the same for every target.
for how in environment option; do
  flags_build="$work/flags-$how"
  if [ "$how" = environment ]; then
    (eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=-all dpkg-buildflags --export=sh)" &&
      cmake -S "$root" -B "$flags_build" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=None)
  else
    DEB_BUILD_MAINT_OPTIONS=hardening=-all cmake -S "$root" -B "$flags_build" -DBUILD_TESTING=OFF
  fi >"$work/flags.log" 2>&1 && cmake --build "$flags_build" -j "$jobs" --target rubrik \
    >>"$work/flags.log" 2>&1 || { cat "$work/flags.log"; fail "the build with hardening=-all fails"; }
  used=$(cat "$flags_build"/rubrik/CMakeFiles/rubrik.dir/{flags.make,link.txt})
  for flag in -fstack-protector -fstack-clash-protection -fcf-protection -D_FORTIFY_SOURCE \
    -Wl,-z,now -fPIE; do
    [[ $used != *"$flag"* ]] || fail "hardening=-all ($how): the build still adds $flag:
$used"
  done
  report=$(hardening-check "$flags_build/rubrik/rubrik")
  for item in "Stack protected" "Fortify Source functions" "Immediate binding"; do
    echo "$report" | grep -q "^ $item: no" ||
      fail "hardening=-all ($how): hardening-check does not say no for $item
$report"
  done
  echo "hardening=-all ($how): no stack protector, fortify or BIND_NOW added"
done

echo "--- the Windows ZIP and MSI, twice"
for run in "a:022:UTC" "b c:027:Europe/Warsaw"; do
  IFS=: read -r name mask zone <<<"$run"
  (umask "$mask" && export TZ="$zone" &&
    cmake -S "$root" -B "$work/win $name" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
      -DBUILD_TESTING=OFF && cmake --build "$work/win $name" -j "$jobs" --target package) \
    >"$work/win-$mask.log" 2>&1 || { cat "$work/win-$mask.log"; fail "the Windows package fails"; }
  sleep 1
done
zips=("$work/win a"/*.zip)
[ ${#zips[@]} -eq 1 ] && [ -f "${zips[0]}" ] || fail "no single ZIP in $work/win a"
zip=${zips[0]}
cmp "$zip" "$work/win b c/$(basename "$zip")" ||
  fail "$(basename "$zip") differs between two builds (umask 022 and 027, TZ UTC and Europe/Warsaw)"
echo "$(basename "$zip"): byte-identical in both builds"
msi=${zip%.zip}.msi
[ -f "$msi" ] || fail "the Windows package made no $(basename "$msi")"
cmp "$msi" "$work/win b c/$(basename "$msi")" ||
  fail "$(basename "$msi") differs between two builds (umask 022 and 027, TZ UTC and Europe/Warsaw)"
echo "$(basename "$msi"): byte-identical in both builds"
check_sums "$work/win a" "$(basename "$zip")" "$(basename "$msi")"
echo "SHA256SUMS beside the .deb and .tar.gz, and beside the ZIP and MSI: sha256sum -c agrees"
python3 - "$zip" "$root" "$epoch" <<'PY' || exit 1
import calendar, os, subprocess, sys, tempfile, zipfile
zip_path, root, epoch = sys.argv[1], sys.argv[2], int(sys.argv[3])
archive = zipfile.ZipFile(zip_path)
names = sorted(archive.namelist())
expected = ["CHANGELOG.txt", "LICENSE.txt", "PRZECZYTAJ.txt", "README.txt", "kadrun.exe", "rubrik.exe"]
if names != expected:
    sys.exit("package lane: the ZIP holds %s, not %s" % (names, expected))
for info in archive.infolist():
    # ZIP times have two-second steps.
    if not 0 <= epoch - calendar.timegm(info.date_time + (0, 0, 0)) <= 1:
        sys.exit("package lane: %s is dated %s, not the last commit's time in UTC"
                 % (info.filename, info.date_time))
for name, source in (("LICENSE.txt", "LICENSE"), ("CHANGELOG.txt", "CHANGELOG.md")):
    with open(os.path.join(root, source), "rb") as f:
        if archive.read(name) != f.read().replace(b"\n", b"\r\n"):
            sys.exit("package lane: %s is not %s with CR LF line ends" % (name, source))
with tempfile.TemporaryDirectory() as folder:
    archive.extractall(folder)
    failed = 0
    for program, product, version in (("kadrun", "Kalejdor", "1.5"), ("rubrik", "Siatkon", "2.4")):
        failed |= subprocess.run([sys.executable, os.path.join(root, "tests/tools/check_exe_resources.py"),
                                  os.path.join(folder, program + ".exe"), program, product, version,
                                  "--epoch", str(epoch)]).returncode
    if failed:
        sys.exit("package lane: the ZIP's programs do not show what they are")
print("ZIP: licence and changelog in CR LF, both programs' times the last commit's")
PY

echo "--- the MSI under Wine"
export WINEPREFIX="$work/wine prefix" WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
trap 'wineserver -k >/dev/null 2>&1; rm -rf "$work"' EXIT
wineserver -p >/dev/null 2>&1
wineboot -i >/dev/null 2>&1 || wine cmd /c exit >/dev/null 2>&1
version=$(sed -n 's/^project([^ ]* VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
python3 "$root/tests/lanes/windows_msi.py" "$msi" "$version" || exit 1
echo "package lane: passed"
