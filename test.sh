#!/usr/bin/env bash
# Installs what is missing, builds the Windows programs (64- and 32-bit) and
# the portable core natively (plain, with sanitizers and as fuzz targets), and
# runs every test.
source "$(dirname "$0")/scripts/common.sh"

ensure_packages
build_windows
build_native
build_fuzz

trap stop_wine EXIT
ensure_display private
start_wine

status=0
stage "tests: native core under AddressSanitizer and UBSan"
(cd "$BUILD/native-asan" && ctest --output-on-failure -j "$JOBS") >"$LOGS/ctest-native-asan.log" 2>&1 \
  || { tail -n 60 "$LOGS/ctest-native-asan.log"; status=1; }
stage "tests: native core"
(cd "$BUILD/native" && ctest --output-on-failure -j "$JOBS") >"$LOGS/ctest-native.log" 2>&1 \
  || { tail -n 60 "$LOGS/ctest-native.log"; status=1; }
stage "tests: fuzz targets, a short run each"
(cd "$BUILD/native-fuzz" && ctest --output-on-failure -j "$JOBS") >"$LOGS/ctest-native-fuzz.log" 2>&1 \
  || { tail -n 60 "$LOGS/ctest-native-fuzz.log"; status=1; }
stage "tests: Windows programs under Wine"
(cd "$BUILD/win64" && ctest --output-on-failure --timeout 300) || status=1
exit $status
