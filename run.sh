#!/usr/bin/env bash
# Installs what is missing, builds, and starts Cardferry in a real window
# against the stand-in Postvane automation server.
source "$(dirname "$0")/scripts/common.sh"

ensure_packages
build_windows

trap stop_wine EXIT
headless=0
[ -z "${DISPLAY:-}" ] && headless=1
ensure_display
start_wine
exec_dir=$BUILD/win64/app
if [ -x "$ROOT/scripts/demo.sh" ] && [ $headless = 1 ]; then
  "$ROOT/scripts/demo.sh"
else
  stage "run: Cardferry.exe (close the window to end)"
  wine "$exec_dir/Cardferry.exe" </dev/null >"$LOGS/cardferry.log" 2>&1
fi
