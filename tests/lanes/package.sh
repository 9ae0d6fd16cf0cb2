#!/usr/bin/env bash
# The package lane: what a user and a packager do on Linux.
# 1. The README's first command, in a build that cannot find GoogleTest:
#    it must build the two programs (and nothing else) and run the demo.
# 2. `cmake --install`, of that build too, puts the programs in bin and the
#    manual pages in share/man/man1 and share/man/pl/man1.
# 3. The manual pages render without a single warning, in English and Polish.
# 4. `--target package` makes a .deb and a .tar.gz holding exactly those
#    files; the .deb's control data is complete; both unpack into working
#    programs whose pages `man` finds. With CI=true (as root) the .deb is
#    also installed with dpkg and removed again.
set -u
lane_name=package
source "$(dirname "$0")/lane.bash"

need_command cmake "Debian package cmake"
need_command c++ "Debian package g++"
need_command gzip "Debian package gzip"
need_command tar "Debian package tar"
need_command dpkg-deb "Debian package dpkg"
need_command dpkg-shlibdeps "Debian package dpkg-dev"
need_command file "Debian package file"
need_command man "Debian package man-db"
need_command groff "Debian package groff"
need_command python3 "Debian package python3"
check_missing

work=$(mktemp -d /tmp/package-lane.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "package lane: $*"; exit 1; }

pages=(docs/man/kadrun.1 docs/man/rubrik.1 docs/man/pl/kadrun.1 docs/man/pl/rubrik.1)
files=(bin/kadrun bin/rubrik
       share/man/man1/kadrun.1.gz share/man/man1/rubrik.1.gz
       share/man/pl/man1/kadrun.1.gz share/man/pl/man1/rubrik.1.gz)
wanted=$(printf '%s\n' "${files[@]}" | sort | tr '\n' ' ')
# installed_files PREFIX: the files under an install prefix, as listed above.
installed_files() {
  (cd "$1" && find . -type f | sed 's|^\./||' | sort | tr '\n' ' ')
}

echo "--- the README's first command, without a test framework"
readme=$root/build-readme
rm -rf "$readme"
cmake -S "$root" -B "$readme" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DGOOGLETEST_SOURCE_DIR="$work/no-googletest" >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; fail "configure fails without GoogleTest"; }
grep -q "GoogleTest not found" "$work/configure.log" || fail "GoogleTest was found after all"
first=$(grep -m1 '^    cmake ' "$root/README.md" | sed 's/^ *//')
[ "$first" = "cmake -S . -B build && cmake --build build --target kadrun rubrik && bash examples/demo.sh" ] ||
  fail "the README's first command is not the one checked here: $first"
touch "$work/configured"
cmake --build "$readme" -j "$jobs" --target kadrun rubrik >/dev/null || fail "the two programs do not build"
built=$(find "$readme" -type f -perm -u+x -newer "$work/configured" | sed "s|^$readme/||" | sort | tr '\n' ' ')
[ "$built" = "kadrun/kadrun rubrik/rubrik " ] || fail "it built more than the two programs: $built"
bash "$root/examples/demo.sh" "$readme" >"$work/demo.log" 2>&1 || { cat "$work/demo.log"; fail "the demo fails"; }
for page in zdjecia/ani0000.htm dane.htm; do
  [ -s "$readme/demo/$page" ] || fail "the demo wrote no $page"
done
echo "demo pages: $readme/demo/zdjecia/ani0000.htm, $readme/demo/dane.htm"
cmake --install "$readme" --prefix "$work/readme-prefix" >/dev/null ||
  fail "cmake --install of a build of the two programs fails"
installed=$(installed_files "$work/readme-prefix")
[ "$installed" = "$wanted" ] ||
  fail "cmake --install of a build of the two programs put in place: $installed"

echo "--- the manual pages render without warnings"
for page in "${pages[@]}"; do
  for check in "man --warnings -E UTF-8 -l $root/$page" "groff -k -ww -z -man -Tutf8 $root/$page"; do
    out=$(LC_ALL=C.UTF-8 MANWIDTH=80 $check 2>&1 >/dev/null)
    [ -z "$out" ] || fail "$check warns:
$out"
  done
  echo "$page: no warnings"
done

echo "--- cmake --install"
build=$root/build-pkg
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null || exit 1
cmake --build "$build" -j "$jobs" >/dev/null || exit 1
cmake --install "$build" --prefix "$work/prefix" >/dev/null || fail "cmake --install fails"
installed=$(installed_files "$work/prefix")
[ "$installed" = "$wanted" ] ||
  fail "cmake --install put in place: $installed"
echo "installed: $installed"

echo "--- the .deb and the .tar.gz"
rm -f "$build"/*.deb "$build"/*.tar.gz
cmake --build "$build" --target package >"$work/package.log" 2>&1 ||
  { cat "$work/package.log"; fail "the package target fails"; }
debs=("$build"/*.deb) tars=("$build"/*.tar.gz)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single .deb in $build"
[ ${#tars[@]} -eq 1 ] && [ -f "${tars[0]}" ] || fail "no single .tar.gz in $build"
deb=${debs[0]} tgz=${tars[0]}
dpkg-deb -c "$deb"
listed=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort | tr '\n' ' ')
[ "$listed" = "$wanted" ] || fail "the .deb holds: $listed"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ && $2 != "root/root" {bad=1} END {exit bad}' ||
  fail "files of the .deb are not owned by root"
for field in Package Version Architecture Maintainer Depends Section Priority Description; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "the .deb has no $field field"
done
dpkg-deb -f "$deb" Depends | grep -q libc6 || fail "the .deb's Depends lacks the C library"
echo "$(basename "$deb"): $(dpkg-deb -f "$deb" Package) $(dpkg-deb -f "$deb" Version), Depends: $(dpkg-deb -f "$deb" Depends)"
top=$(tar -tzf "$tgz" | cut -d/ -f1 | sort -u)
[ "$(echo "$top" | wc -l)" -eq 1 ] || fail "the .tar.gz has more than one top folder: $top"
in_tar=$(tar -tzf "$tgz" | grep -v '/$' | sed "s|^$top/||" | sort | tr '\n' ' ')
[ "$in_tar" = "$wanted" ] || fail "the .tar.gz holds: $in_tar"

# try_installed ROOT BIN_DIR MAN_DIR: the programs run and man shows their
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

mkdir -p "$work/deb" "$work/tgz"
dpkg-deb -x "$deb" "$work/deb"
try_installed ".deb unpacked" "$work/deb/usr/bin" "$work/deb/usr/share/man"
tar -xzf "$tgz" -C "$work/tgz"
try_installed ".tar.gz unpacked" "$work/tgz/$top/bin" "$work/tgz/$top/share/man"

if in_ci && [ "$(id -u)" -eq 0 ]; then
  package=$(dpkg-deb -f "$deb" Package)
  if dpkg -s "$package" >/dev/null 2>&1; then
    fail "$package is installed already; the lane would replace it"
  fi
  dpkg -i "$deb" || fail "dpkg -i fails"
  trap 'dpkg -r "$package" >/dev/null; rm -rf "$work"' EXIT
  [ "$(command -v kadrun)" = /usr/bin/kadrun ] || fail "kadrun is not on PATH after dpkg -i"
  try_installed "dpkg -i" /usr/bin ""
  dpkg -r "$package" >/dev/null || fail "dpkg -r fails"
  trap 'rm -rf "$work"' EXIT
  [ ! -e /usr/bin/kadrun ] || fail "dpkg -r left /usr/bin/kadrun"
else
  echo "(not installed into the system: that is done with CI=true as root)"
fi
