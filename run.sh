#!/usr/bin/env bash
# Installs what is missing, builds, and starts Cardferry in a real window
# against the stand-in Postvane automation server. Without a display it runs
# the demo on a private Xvfb instead (scripts/demo.sh).
#
# CARDFERRY_BUILD=win32 starts the 32-bit program (against the 32-bit DLL):
# natively where the kernel runs 32-bit programs, else under qemu-i386
# user-mode emulation, by this script run again inside a namespace of its own
# (scripts/emulated32.sh).
source "$(dirname "$0")/scripts/common.sh"

build=${CARDFERRY_BUILD:-win64}
case $build in win64 | win32) ;; *) fail "CARDFERRY_BUILD is win64 or win32, not '$build'" ;; esac

trap stop_wine EXIT
if [ "$CARDFERRY_EMULATED_32BIT" = 0 ]; then
  ensure_packages
  build_windows
  end_stage
  headless=0
  [ -z "${DISPLAY:-}" ] && headless=1
  ensure_display
  if [ "$build" = win32 ]; then
    case $RUN32 in
      natively) stage "run: the 32-bit program, natively" ;;
      emulated)
        stage "run: the 32-bit program, under qemu-i386 user-mode emulation"
        export CARDFERRY_HEADLESS=$headless
        run_emulated32 "$0" "$@"
        exit ;;
      *) fail "the 32-bit program cannot run here: $NOT_RUN32" ;;
    esac
  fi
else
  # Inside the emulation: the caller has built and keeps the display.
  headless=$CARDFERRY_HEADLESS
fi

start_wine
if [ $headless = 1 ]; then
  "$ROOT/scripts/demo.sh"
else
  stage "run: $build Cardferry.exe (a sample export is in samples/; close the window to end)"
  (cd "$ROOT/samples" && wine "$BUILD/$build/app/Cardferry.exe" </dev/null >"$LOGS/cardferry.log" 2>&1)
fi
