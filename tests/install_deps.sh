#!/usr/bin/env bash
# Installs the Debian packages the test lanes use (as root; skipped otherwise).
set -u
packages=(cmake g++ ninja-build libgtest-dev python3 clang)
[ -f tests/lanes/windows.sh ] && packages+=(g++-mingw-w64-x86-64 wine64 wine googletest locales)
# Node and npm may come from elsewhere than Debian (its packages would then
# clash with them), and Chromium may be given by CHROMIUM: only what is missing.
if [ -f tests/lanes/browser.sh ]; then
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
  [ -n "${CHROMIUM:-}" ] || command -v chromium >/dev/null || packages+=(chromium)
fi
if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
  missing=()
  for p in "${packages[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
  if [ ${#missing[@]} -gt 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
else
  echo "not root or no apt-get: using the tools already installed"
fi
exit 0
