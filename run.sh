#!/usr/bin/env bash
# Installs what is missing, builds, and starts Cardferry in a real window
# against the stand-in Postvane automation server. Without a display it runs
# the demo on a private Xvfb instead (scripts/demo.sh).
source "$(dirname "$0")/scripts/common.sh"

ensure_packages
build_windows

trap stop_wine EXIT
headless=0
[ -z "${DISPLAY:-}" ] && headless=1
ensure_display
start_wine
if [ $headless = 1 ]; then
  "$ROOT/scripts/demo.sh"
else
  # CARDFERRY_BUILD=win32 starts the 32-bit program (against the 32-bit DLL).
  build=${CARDFERRY_BUILD:-win64}
  stage "run: $build Cardferry.exe (a sample export is in samples/; close the window to end)"
  (cd "$ROOT/samples" && wine "$BUILD/$build/app/Cardferry.exe" </dev/null >"$LOGS/cardferry.log" 2>&1)
fi
