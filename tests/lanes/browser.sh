#!/usr/bin/env bash
# The browser lane: makes slideshow and table pages with the built programs
# and checks them in a headless Chromium driven by playwright-core, under
# Node's own test runner. Saves screenshots of the first slide and the table.
# Chromium comes from PATH (chromium, chromium-browser) or the CHROMIUM
# setting; no browser is ever downloaded.
set -u
lane_name=browser
source "$(dirname "$0")/lane.bash"

chromium=${CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
need_command cmake "Debian package cmake"
need_command node "Debian package nodejs"
need_command npm "Debian package npm"
[ -n "$chromium" ] && [ -x "$chromium" ] ||
  missing+=("Chromium ${CHROMIUM:+at $CHROMIUM }(Debian package chromium, or set CHROMIUM)")
check_missing
if ! node -e 'process.exit(Number(process.versions.node.split(".")[0]) >= 20 ? 0 : 1)'; then
  cannot_run "Node $(node --version) is older than the 20 that playwright-core needs"
fi

# The native lane's build when there is one, else a build of our own.
if [ -z "${BUILD_DIR:-}" ]; then
  if [ -f "$root/build/CMakeCache.txt" ]; then BUILD_DIR=$root/build; else BUILD_DIR=$root/build-browser; fi
fi
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null || exit 1
fi
cmake --build "$BUILD_DIR" -j "$jobs" || exit 1

if [ ! -d "$root/node_modules/playwright-core" ]; then
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund || exit 1
fi

export CHROMIUM=$chromium BUILD_DIR
export KADRUN=$BUILD_DIR/kadrun/kadrun RUBRIK=$BUILD_DIR/rubrik/rubrik
export SCREENSHOT_DIR=${SCREENSHOT_DIR:-$BUILD_DIR/screenshots}
node --test "$root"/tests/browser/*.test.mjs || exit 1
echo "Screenshots: $SCREENSHOT_DIR"
