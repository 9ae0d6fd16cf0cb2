#!/usr/bin/env bash
# The browser lane: makes slideshow and table pages with the built programs
# and checks them in a headless Chromium driven by playwright-core, under
# Node's own test runner. Saves screenshots of the first slide and the table.
# Chromium comes from PATH (chromium, chromium-browser) or the CHROMIUM
# setting; no browser is ever downloaded. The pages of the Windows build are
# made under Wine, by the Windows lane's build (made here when missing). A
# skipped test means the lane did not fully run: it fails under CI.
set -u
lane_name=browser
source "$(dirname "$0")/lane.bash"

chromium=${CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
need_command cmake "Debian package cmake"
need_command node "Debian package nodejs"
need_command npm "Debian package npm"
need_command python3 "Debian package python3"
[ -n "$chromium" ] && [ -x "$chromium" ] ||
  missing+=("Chromium ${CHROMIUM:+at $CHROMIUM }(Debian package chromium, or set CHROMIUM)")
check_missing
if ! node -e 'process.exit(Number(process.versions.node.split(".")[0]) >= 20 ? 0 : 1)'; then
  cannot_run "Node $(node --version) is older than the 20 that playwright-core needs"
fi

# The native lane's build (BUILD_DIR: another one, already built), and the
# Windows lane's kadrun.exe (KADRUN_EXE: another one); what is missing is
# built here, only the programs the pages need.
if [ -z "${BUILD_DIR:-}" ]; then
  BUILD_DIR=$root/build
  configure_native_build || exit 1
  cmake --build "$BUILD_DIR" -j "$jobs" --target kadrun rubrik || exit 1
fi
if [ -z "${KADRUN_EXE:-}" ]; then
  KADRUN_EXE=$root/build-win/kadrun/kadrun.exe
  if command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
    configure_windows_build || exit 1
    cmake --build "$root/build-win" -j "$jobs" --target kadrun || exit 1
  fi
fi

if [ ! -d "$root/node_modules/playwright-core" ]; then
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund || exit 1
fi

export CHROMIUM=$chromium BUILD_DIR KADRUN_EXE
export KADRUN=$BUILD_DIR/kadrun/kadrun RUBRIK=$BUILD_DIR/rubrik/rubrik
export SCREENSHOT_DIR=${SCREENSHOT_DIR:-$BUILD_DIR/screenshots}
junit=$BUILD_DIR/browser-junit.xml
rm -f "$junit"
node --test --test-reporter=tap --test-reporter-destination=stdout \
  --test-reporter=junit --test-reporter-destination="$junit" \
  "$root"/tests/browser/*.test.mjs || exit 1
fail_on_skips "$junit" "the browser tests"
echo "Screenshots: $SCREENSHOT_DIR"
