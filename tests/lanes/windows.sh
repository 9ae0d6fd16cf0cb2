#!/usr/bin/env bash
# The Windows lane: cross-builds both programs with mingw-w64 and runs the
# unit tests and the end-to-end tests on the Windows API under Wine, with a
# Polish locale (ANSI code page 1250, OEM code page 852). Then it makes the
# ZIP for Windows users, checks its layout and its two guides, unpacks it
# into the folders the guides name (one with a space and a Polish letter)
# and runs the guides' own commands there.
set -u
lane_name=windows
source "$(dirname "$0")/lane.bash"

need_command cmake "Debian package cmake"
need_command x86_64-w64-mingw32-g++-posix "Debian package g++-mingw-w64-x86-64"
need_command wine "Debian packages wine and wine64"
need_command wineserver "Debian packages wine and wine64"
need_command python3 "Debian package python3"
need_command iconv "Debian package libc-bin"
need_file /usr/src/googletest/CMakeLists.txt "Debian package googletest"
check_missing

configure_windows_build || exit 1
require_test_suites "$root/build-win"
cmake --build build-win -j "$jobs" || exit 1

work=$(mktemp -d /tmp/windows-lane.XXXXXX)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
# Wine takes its code pages from LC_ALL, and hands file names beyond ASCII
# over correctly only when the C library knows a UTF-8 locale of that name.
# Without a generated pl_PL.UTF-8, a copy of C.UTF-8 under that name serves.
if ! locale -a 2>/dev/null | grep -qix 'pl_PL\.utf-\?8'; then
  if [ -d /usr/lib/locale/C.utf8 ]; then
    mkdir -p "$work/locale"
    cp -r /usr/lib/locale/C.utf8 "$work/locale/pl_PL.UTF-8"
    export LOCPATH="$work/locale"
  else
    cannot_run "no pl_PL.UTF-8 locale and no C.UTF-8 to stand in for it" \
      "(Debian package locales)"
  fi
fi
# (bash itself may not know the name: its complaint is silenced.)
{ export LC_ALL=pl_PL.UTF-8; } 2>/dev/null

mkdir -p "$WINEPREFIX"
cleanup() {
  wineserver -k >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
# One server for the whole run; the prefix is made once (it takes seconds).
wineserver -p >/dev/null 2>&1
wineboot -i >/dev/null 2>&1 || wine cmd /c exit >/dev/null 2>&1

# The scripts of a native POSIX run (descriptors, rlimits, preloading) show
# as disabled: they say so themselves, and the native lane runs them.
run_ctest "$root/build-win" || exit 1

# The package for Windows users (one of an older version, left in a build
# folder used before, is not this one).
rm -f "$root"/build-win/kalejdor-siatkon-*-windows.zip
cmake --build build-win --target package >/dev/null || exit 1
python3 "$root/tests/lanes/windows_package.py" "$root"/build-win/kalejdor-siatkon-*-windows.zip \
  "$root/build-win/tests/launch.exe" || exit 1
