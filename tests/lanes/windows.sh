#!/usr/bin/env bash
# The Windows lane: cross-builds both programs with mingw-w64 and runs the
# unit tests and the end-to-end tests on the Windows API under Wine, with a
# Polish locale (ANSI code page 1250, OEM code page 852).
set -u
cd "$(dirname "$0")/../.."
root=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)

missing=()
for tool in x86_64-w64-mingw32-g++-posix wine wineserver cmake python3; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
[ -f /usr/src/googletest/CMakeLists.txt ] || missing+=("/usr/src/googletest")
if [ ${#missing[@]} -gt 0 ]; then
  echo "Windows lane skipped: not found on this machine: ${missing[*]}"
  echo "(Debian packages g++-mingw-w64-x86-64, wine64, wine and googletest;"
  echo " bash tests/install_deps.sh installs them as root)"
  exit 0
fi

cmake --preset windows >/dev/null || exit 1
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
    echo "note: no pl_PL.UTF-8 locale; names beyond ASCII may arrive garbled"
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

(cd build-win && ctest --output-on-failure -j "$jobs") || exit 1

# The package for Windows users: both programs and the README in one ZIP.
cmake --build build-win --target package >/dev/null || exit 1
python3 - build-win/kalejdor-siatkon-*-windows.zip <<'PY'
import sys, zipfile
names = {n.rsplit("/", 1)[-1] for n in zipfile.ZipFile(sys.argv[1]).namelist()}
missing = {"kadrun.exe", "rubrik.exe", "README.txt"} - names
if missing:
    sys.exit("package %s lacks %s" % (sys.argv[1], ", ".join(sorted(missing))))
print("package:", sys.argv[1])
PY
