#!/usr/bin/env bash
# Installs, by name, every Debian package the test lanes (tests/lanes/*.sh)
# need; only those not installed yet. Runs from any folder. Fails (status 1,
# apt's own messages shown) when a package cannot be installed, and when
# something is missing but this is not root on a system with apt-get.
set -u
cd "$(dirname "$0")/.."

packages=(
  # native: build, unit tests (GoogleTest), end-to-end tests and their means
  cmake make g++ python3 libgtest-dev libbenchmark-dev util-linux e2fsprogs
  # sanitize: AddressSanitizer and UBSan come with g++; fuzz: clang and its
  # runtime (libFuzzer, sanitizers), named below by clang's version
  clang
  # lint: clang-tidy and run-clang-tidy, clang-format of the version the
  # layout is checked with
  clang-tidy clang-format-14
  # windows: mingw-w64, Wine, GoogleTest's sources, iconv, a Polish locale
  g++-mingw-w64-x86-64 wine64 wine googletest libc-bin locales
  # package: the .deb (dpkg-shlibdeps, file), the manual pages, the checks a
  # packager runs (lintian; hardening-check from devscripts; mandoc -Tlint),
  # git for the packages' time stamp; the Windows ZIP needs the windows
  # lane's mingw-w64 and python3 (its resources are read back in Python)
  dpkg-dev file gzip tar man-db groff lintian devscripts mandoc git
  # package: the MSI (wixl builds it, msibuild and msiinfo of msitools
  # finish and read it), installed under the windows lane's Wine
  wixl msitools
  # reprotest: Debian's reprotest with the means of its variations
  # (libfaketime, disorderfs; its recommends come along as apt installs them)
  reprotest faketime disorderfs
  # native (e2e/case_insensitive_fs_test.py): exFAT through FUSE on a loop image
  fuse3 exfat-fuse exfatprogs
  # perf: system calls and bytes read counted by strace, peak memory by GNU time
  strace time
)
# Node and npm may come from elsewhere than Debian (its packages would then
# clash with them), and Chromium may be given by CHROMIUM: only what is missing.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
[ -n "${CHROMIUM:-}" ] || command -v chromium >/dev/null || packages+=(chromium)

fail() { echo "install_deps: $*" >&2; exit 1; }
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'ok installed'; }
as_root=
[ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null && as_root=1

if ! command -v dpkg-query >/dev/null; then
  fail "not a Debian system (no dpkg-query): install the tools the lanes name yourself"
fi

updated=
apt_update() {
  [ -n "$updated" ] && return 0
  echo "install_deps: apt-get update"
  apt-get update -q || fail "apt-get update failed (its error is above)"
  updated=1
}

# The clang runtime is packaged per clang version (libclang-rt-14-dev for
# Debian 12's clang 14): its name comes from the clang package's dependency.
clang_version() {
  { dpkg-query -W -f='${Depends}' clang 2>/dev/null | tr ',' '\n'
    apt-cache depends clang 2>/dev/null; } |
    sed -n 's/.*clang-\([0-9][0-9]*\)\b.*/\1/p' | head -n 1
}
version=$(clang_version)
if [ -z "$version" ] && [ -n "$as_root" ]; then
  apt_update
  version=$(clang_version)
fi
[ -n "$version" ] || fail "cannot tell which clang version Debian offers (apt-cache depends clang)"
packages+=("libclang-rt-$version-dev")

missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install_deps: every package the lanes need is installed"
  exit 0
fi
echo "install_deps: to install: ${missing[*]}"
[ -n "$as_root" ] || fail "not root (or no apt-get): cannot install ${missing[*]}"

apt_update
DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" ||
  fail "apt-get install failed (its error is above)"
still=()
for p in "${missing[@]}"; do installed "$p" || still+=("$p"); done
[ ${#still[@]} -eq 0 ] || fail "still not installed after apt-get: ${still[*]}"
echo "install_deps: installed ${missing[*]}"
