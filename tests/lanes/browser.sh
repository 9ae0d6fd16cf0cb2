#!/usr/bin/env bash
# The browser lane: makes slideshow and table pages with the built programs
# and checks them in a headless Chromium driven by playwright-core, under
# Node's own test runner. Saves screenshots of the first slide and the table.
# Chromium comes from PATH (chromium, chromium-browser) or the CHROMIUM
# setting; no browser is ever downloaded.
set -u
cd "$(dirname "$0")/../.."
root=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)

chromium=${CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
missing=()
command -v node >/dev/null 2>&1 || missing+=("node (Debian package nodejs)")
command -v npm >/dev/null 2>&1 || missing+=("npm (Debian package npm)")
[ -n "$chromium" ] && [ -x "$chromium" ] || missing+=("Chromium (Debian package chromium, or set CHROMIUM)")
if [ ${#missing[@]} -gt 0 ]; then
  echo "Browser lane skipped: not found on this machine: ${missing[*]}"
  echo "(bash tests/install_deps.sh installs them as root)"
  exit 0
fi
if ! node -e 'process.exit(Number(process.versions.node.split(".")[0]) >= 20 ? 0 : 1)'; then
  echo "Browser lane skipped: Node $(node --version) is older than the 20 that playwright-core needs"
  exit 0
fi

# The native lane's build when there is one, else a build of our own.
if [ -z "${BUILD_DIR:-}" ]; then
  if [ -f build/CMakeCache.txt ]; then BUILD_DIR=$root/build; else BUILD_DIR=$root/build-browser; fi
fi
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null || exit 1
fi
cmake --build "$BUILD_DIR" -j "$jobs" || exit 1

if [ ! -d node_modules/playwright-core ]; then
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund || exit 1
fi

export CHROMIUM=$chromium BUILD_DIR
export KADRUN=$BUILD_DIR/kadrun/kadrun RUBRIK=$BUILD_DIR/rubrik/rubrik
export SCREENSHOT_DIR=${SCREENSHOT_DIR:-$BUILD_DIR/screenshots}
node --test tests/browser/*.test.mjs || exit 1
echo "Screenshots: $SCREENSHOT_DIR"
