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

# run_tests NAME TREE [ctest options...]: ctest's full output goes to a log;
# shown here are each failing test with its output, and ctest's summary.
status=0
run_tests() {
  local name=$1 tree=$2 log=$LOGS/ctest-$1.log; shift 2
  if (cd "$BUILD/$tree" && ctest --output-on-failure "$@") >"$log" 2>&1; then
    sed -n '/tests passed/,$p' "$log" | sed '/^$/d; s/^/   /'
    # Tests that passed only when run again, named so that they are seen.
    if grep -qE '\*\*\*(Failed|Timeout|Exception)' "$log"; then
      grep -E '\*\*\*(Failed|Timeout|Exception)' "$log" |
        sed 's/^[^:]*: */   passed on a second run: /; s/ *\.\.\..*//'
      printf '   their first runs are in %s\n' "$log"
    fi
  else
    status=1
    awk '/\*\*\*(Failed|Timeout|Exception)|Not Run/ { show = 1 }
         /^ *Start +[0-9]+:/ { show = 0 }
         /tests passed/ { show = 0 }
         show' "$log"
    sed -n '/tests passed/,$p' "$log" | sed '/^$/d'
    printf '   full output in %s\n' "$log"
  fi
}

stage "tests: native core under AddressSanitizer and UBSan"
run_tests native-asan native-asan -j "$JOBS"
stage "tests: native core"
run_tests native native -j "$JOBS"
stage "tests: fuzz targets, a short run each"
run_tests native-fuzz native-fuzz -j "$JOBS"
# A test program under Wine very rarely fails to start at all (no output,
# gone in a few milliseconds); such a test is run once more.
stage "tests: 64-bit Windows programs under Wine, in-process server"
run_tests win64 win64 --timeout 300 --repeat until-pass:2 -LE crossprocess
if [ "$RUNS_32BIT" = 1 ]; then
  stage "tests: 32-bit Windows programs under Wine, in-process server"
  run_tests win32 win32 --timeout 300 --repeat until-pass:2 -LE crossprocess
else
  stage "tests: 32-bit Windows programs: built, not run (this kernel runs no 32-bit programs)"
fi
# Both programs against the 64-bit local server: the usual deployment of
# either on 64-bit Windows.
export STANDIN_LOCAL_SERVER=$BUILD/win64/standin/postvane-standin-server.exe
stage "tests: 64-bit Cardferry.exe, 64-bit local server"
run_tests win64-crossprocess win64 --timeout 300 --repeat until-pass:2 -L crossprocess
if [ "$RUNS_32BIT" = 1 ]; then
  stage "tests: 32-bit Cardferry.exe, 64-bit local server"
  run_tests win32-crossprocess win32 --timeout 300 --repeat until-pass:2 -L crossprocess
fi
exit $status
