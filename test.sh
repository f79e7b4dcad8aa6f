#!/usr/bin/env bash
# Installs what is missing, builds the Windows programs (64- and 32-bit) and
# the portable core natively (plain and with sanitizers), and runs every test.
source "$(dirname "$0")/scripts/common.sh"

ensure_packages
build_windows
build_native

trap stop_wine EXIT
ensure_display
start_wine

status=0
stage "tests: native core under AddressSanitizer and UBSan"
(cd "$BUILD/native-asan" && ctest --output-on-failure -j "$JOBS") >"$LOGS/ctest-native-asan.log" 2>&1 \
  || { tail -n 60 "$LOGS/ctest-native-asan.log"; status=1; }
stage "tests: native core"
(cd "$BUILD/native" && ctest --output-on-failure -j "$JOBS") >"$LOGS/ctest-native.log" 2>&1 \
  || { tail -n 60 "$LOGS/ctest-native.log"; status=1; }
stage "tests: Windows programs under Wine"
(cd "$BUILD/win64" && ctest --output-on-failure --timeout 300) || status=1
exit $status
