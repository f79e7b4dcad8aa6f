#!/usr/bin/env bash
# The long file fault runs, too slow for ./test.sh: a 1 GiB export and a
# single contact line of 100 MiB (an unmatched quote), each through the real
# program. Prints the run time and peak memory of each.
#   tests/faults/long_runs.sh [BUILD_DIR]   (default: build/win64, built by ./test.sh)
source "$(dirname "$0")/../../scripts/common.sh"

dir=${1:-$BUILD/win64}
[ -x "$dir/tests/faults/fault_files_test.exe" ] || fail "build the Windows programs first (./test.sh)"
export WINEPREFIX=$dir/wineprefix
trap stop_wine EXIT
ensure_display private
start_wine  # registers the stand-in DLL of each build

export CARDFERRY_LONG_LINE_MB=${CARDFERRY_LONG_LINE_MB:-100}
export CARDFERRY_BIG_EXPORT_MB=${CARDFERRY_BIG_EXPORT_MB:-1024}
stage "long runs: single line of $CARDFERRY_LONG_LINE_MB MiB, export of $CARDFERRY_BIG_EXPORT_MB MiB"
(cd "$dir/tests/faults" &&
  wine ./fault_files_test.exe --gtest_filter='*/LargeExport.*' </dev/null)
