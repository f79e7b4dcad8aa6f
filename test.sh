#!/usr/bin/env bash
# Installs what is missing, builds the Windows programs (64- and 32-bit) and
# the portable core natively (plain, with sanitizers and as fuzz targets), and
# runs every test.
#
#   ./test.sh                       everything, as CI runs it
#   ./test.sh STAGE [ctest options] one stage, e.g. ./test.sh win64 -R Hostile
#
# Stages: native-asan, native, native-fuzz, win64, win32 (in-process server),
# demo (what ./run.sh shows without a display), win64-crossprocess,
# win32-crossprocess (the 64-bit local server).
#
# The 32-bit stages run natively where the kernel runs 32-bit programs, else
# under qemu-i386 user-mode emulation: this script is then run again for the
# stage inside a namespace of its own (scripts/emulated32.sh). With
# CARDFERRY_SKIP_32BIT=1 they are skipped, and say so.
#
# The Wine stages run their tests side by side (CARDFERRY_TEST_WORKERS at a
# time, 4 unless set). Where the 32-bit stages are emulated, they have a
# prefix, Wine server and displays of their own: a whole run then builds and
# runs them beside the other stages, and shows their part after the rest.
source "$(dirname "$0")/scripts/common.sh"

ONLY=${1:-}
if [ $# -gt 0 ]; then shift; fi
case $ONLY in
  "" | native-asan | native | native-fuzz | win64 | win32 | demo | win64-crossprocess | win32-crossprocess) ;;
  *) fail "unknown stage '$ONLY'; see the head of $0" ;;
esac
# The stage is run (with the ctest options given) when all are, or it is the one.
wanted() { [ -z "$ONLY" ] || [ "$ONLY" = "$1" ]; }

# Run again inside the emulation's namespace: the caller has installed and
# built, said the stage's heading and keeps the display.
INSIDE_EMULATION=$CARDFERRY_EMULATED_32BIT

# Nothing outlives a run. When it ends, fails or is interrupted, the emulated
# 32-bit stages running beside it (their own process group) end with their
# Wine and displays, then this run's Wine and displays; the exit status is
# the run's own, 130 after a Ctrl-C.
EMULATED=""
STOP_WINE=0
end_run() {
  local code=$?
  trap - EXIT INT TERM
  if [ -n "$EMULATED" ] && kill -0 "$EMULATED" 2>/dev/null; then
    printf '!! ending the emulated 32-bit stages (process group %s)\n' "$EMULATED" >&2
    kill -TERM -- "-$EMULATED" 2>/dev/null || kill -TERM "$EMULATED" 2>/dev/null || true
    wait "$EMULATED" 2>/dev/null || true
  fi
  [ "$STOP_WINE" = 0 ] || stop_wine || true
  release_checkout
  exit "$code"
}
trap end_run EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# One run at a time in a checkout: a second would rebuild the trees and
# reset the Wine prefixes that the first still uses.
RUN_PID_FILE=$BUILD/test.sh.pid
release_checkout() {
  [ "$INSIDE_EMULATION" = 1 ] && return 0
  [ "$(cat "$RUN_PID_FILE" 2>/dev/null)" = $$ ] && rm -f "$RUN_PID_FILE"
  return 0
}
if [ "$INSIDE_EMULATION" = 0 ]; then
  mkdir -p "$BUILD"
  other=$(cat "$RUN_PID_FILE" 2>/dev/null || true)
  if [ -n "$other" ] && [ "$other" != $$ ] && kill -0 "$other" 2>/dev/null &&
      tr '\0' ' ' <"/proc/$other/cmdline" 2>/dev/null | grep -q 'test\.sh'; then
    trap - EXIT
    fail "another ./test.sh (process $other) is running in this checkout; let it end, or stop it first (kill -INT $other)"
  fi
  echo $$ >"$RUN_PID_FILE"
fi

if [ "$INSIDE_EMULATION" = 0 ]; then
  ensure_packages
  case $ONLY in
    "") ;;  # as the stages come (below)
    native) configure_and_build native ;;
    native-asan) configure_and_build native-asan -DCARDFERRY_SANITIZE=ON ;;
    native-fuzz) build_fuzz ;;
    *) build_windows ;;
  esac
  end_stage
fi

# The Wine stages run their tests side by side, each worker with a Wine
# prefix, server and display of its own (scripts/wine_worker.sh); the
# cross-process stages register a local server, and run one test at a time.
WORKERS=${CARDFERRY_TEST_WORKERS:-4}
STOP_WINE=1
case $ONLY in
  "" | native* | win32 | win32-crossprocess) ;;
  *) ensure_worker_displays "$WORKERS"; start_wine ;;
esac
case $ONLY in
  win32 | win32-crossprocess) [ "$INSIDE_EMULATION" = 1 ] || ensure_worker_displays "$WORKERS" ;;
esac

# run_tests NAME TREE [ctest options...]: ctest's full output goes to a log;
# shown here are each failing test with its output, and ctest's summary.
#
# Under Wine a test program very rarely fails to start at all: no output,
# gone within seconds. Such a test, and only such a test, is run once more,
# named here; a test that failed on a result is never run again.
#
# Such a program can fail to start too when ctest lists its tests (their
# discovery, at test time): ctest then stops with an error and no report.
# The stage is then run once more, the program named.
status=0
run_tests() {
  local name=$1 tree=$2 log=$LOGS/ctest-$1.log report=$LOGS/ctest-$1.xml; shift 2
  wanted "$name" || return 0
  local attempt unlisted
  for attempt in 1 2; do
    rm -f "$report"
    if (cd "$BUILD/$tree" && ctest --output-on-failure --output-junit "$report" "$@" "${EXTRA[@]}") \
        >"$log" 2>&1; then
      sed -n '/tests passed/,$p' "$log" | sed '/^$/d; s/^/   /'
      [ "$attempt" = 1 ] || printf '   first run in %s\n' "$LOGS/ctest-$name-unlisted.log"
      return 0
    fi
    unlisted=$({ grep -A2 'Error running test executable' "$log" || true; } |
               sed -n "s/^ *Path: '\(.*\)'\$/\1/p" | awk '{ print $NF }' | sort -u)
    [ -n "$unlisted" ] && [ "$attempt" = 1 ] || break
    printf '%s\n' "$unlisted" | sed 's|.*/||; s/^/   could not list its tests, the stage run again: /'
    mv "$log" "$LOGS/ctest-$name-unlisted.log"
  done
  local failures unstarted
  failures=$(python3 "$ROOT/scripts/failed_tests.py" "$report" 2>/dev/null || true)
  unstarted=$(printf '%s\n' "$failures" | sed -n 's/^unstarted //p')
  if [ -n "$failures" ] && ! printf '%s\n' "$failures" | grep -q '^failed '; then
    printf '%s\n' "$unstarted" | sed 's/^/   never started, run again: /'
    local again=$LOGS/ctest-$name-again.log pattern
    pattern=$(printf '%s\n' "$unstarted" | python3 "$ROOT/scripts/failed_tests.py" --regex)
    if (cd "$BUILD/$tree" && ctest --output-on-failure "$@" "${EXTRA[@]}" -R "$pattern") \
        >"$again" 2>&1; then
      sed -n '/tests passed/,$p' "$again" | sed '/^$/d; s/^/   /'
      printf '   first run in %s\n' "$log"
      return 0
    fi
    log=$again
  fi
  status=1
  awk '/\*\*\*(Failed|Timeout|Exception)|Not Run/ { show = 1 }
       /^ *Start +[0-9]+:/ { show = 0 }
       /tests passed/ { show = 0 }
       show' "$log"
  sed -n '/tests passed/,$p' "$log" | sed '/^$/d'
  { grep -A4 'Error running test executable' "$log" || true; } | sed 's/^/   /'
  printf '   full output in %s\n' "$log"
}
# The options given for one stage.
EXTRA=("$@")

# stage32 NAME HEADING [ctest options...]: a stage of the 32-bit programs, as
# this machine runs them; its heading says which way. Under emulation this
# script runs the stage again inside emulated32.sh's namespace, with a Wine
# prefix and server of its own there.
stage32() {
  local name=$1 heading=$2; shift 2
  wanted "$name" || return 0
  if [ "${CARDFERRY_SKIP_32BIT:-0}" = 1 ]; then
    stage "$heading: skipped on purpose (CARDFERRY_SKIP_32BIT=1)"
    return 0
  fi
  case $RUN32 in
    natively)
      begin_stage "$heading (natively)"
      # Run alone, the stage starts the shared prefix's Wine server itself.
      start_wine_once
      if [ "$name" = win32 ]; then
        start_wine_workers "$WORKERS"
        set -- "$@" -j "$WORKERS" --resource-spec-file "$WORKER_RESOURCES"
      fi
      run_tests "$name" win32 "$@"
      stop_wine_workers ;;
    emulated)
      begin_stage "$heading (under qemu-i386 user-mode emulation)"
      if ! run_emulated32 "$0" "$name" "${EXTRA[@]}"; then
        status=1
        printf '   the stage did not pass under emulation: the reason is above\n'
      fi ;;
    *)
      stage "$heading: built, not run ($NOT_RUN32)" ;;
  esac
}

# The Wine server of the shared prefix, for the natively run 32-bit stages
# when they are run alone.
WINE_STARTED=0
start_wine_once() {
  [ $WINE_STARTED = 1 ] || start_wine
  WINE_STARTED=1
}
case $ONLY in native* | win32 | win32-crossprocess) ;; *) WINE_STARTED=1 ;; esac

# Inside the emulation's namespace: the one 32-bit stage asked for, in the
# emulation's own prefix (a new one for the local server, as a user's first
# conversion would find it).
if [ "$INSIDE_EMULATION" = 1 ]; then
  case $ONLY in
    win32)
      start_wine >/dev/null
      start_wine_workers "$WORKERS"
      run_tests win32 win32 --timeout 300 -LE crossprocess -j "$WORKERS" \
        --resource-spec-file "$WORKER_RESOURCES" ;;
    win32-crossprocess)
      new_wine_prefix >/dev/null
      export STANDIN_LOCAL_SERVER=$BUILD/win64/standin/postvane-standin-server.exe
      run_tests win32-crossprocess win32 --timeout 300 -L crossprocess ;;
    *) fail "only the 32-bit stages run inside the emulation, not '$ONLY'" ;;
  esac
  exit $status
fi

# The stages, in the order a whole run shows them.
native_stages() {
  if [ -z "$ONLY" ]; then
    build_native
    build_fuzz
  fi
  wanted native-asan && begin_stage "tests: native core under AddressSanitizer and UBSan"
  run_tests native-asan native-asan -j "$JOBS"
  wanted native && begin_stage "tests: native core"
  run_tests native native -j "$JOBS"
  wanted native-fuzz && begin_stage "tests: fuzz targets, a short run each"
  run_tests native-fuzz native-fuzz -j "$JOBS"
}

win64_stage() {
  wanted win64 || return 0
  begin_stage "tests: 64-bit Windows programs under Wine, in-process server"
  start_wine_workers "$WORKERS"
  run_tests win64 win64 --timeout 300 -LE crossprocess -j "$WORKERS" \
    --resource-spec-file "$WORKER_RESOURCES"
  stop_wine_workers
}

win32_stage() {
  stage32 win32 "tests: 32-bit Windows programs under Wine, in-process server" \
    --timeout 300 -LE crossprocess
}

# ./run.sh's demo, as a user without a display starts it: the bundled
# sample export through the window, every contact of it in the book.
demo_stage() {
  wanted demo || return 0
  begin_stage "demo: the sample export through the window, as ./run.sh shows it"
  local contacts
  contacts=$(($(grep -c . "$ROOT/samples/outlook-contacts.csv") - 1))
  if "$ROOT/scripts/demo.sh" >"$LOGS/demo.log" 2>&1 &&
      grep -q "^1 book, $contacts entries" "$LOGS/demo.log"; then
    printf '   %s\n' "$(tail -n 1 "$LOGS/demo.log")"
  else
    status=1
    tail -n 20 "$LOGS/demo.log"
    printf '   the demo did not post the sample'"'"'s %s contacts; full output in %s\n' "$contacts" "$LOGS/demo.log"
  fi
}

# Both programs against the 64-bit local server: the usual deployment of
# either on 64-bit Windows. They start from a new prefix, as a user's first
# conversion would, the 32-bit program first. Under emulation the 32-bit
# program's prefix is a new one of its own.
export STANDIN_LOCAL_SERVER=$BUILD/win64/standin/postvane-standin-server.exe
HEADING_CROSSPROCESS32="tests: 32-bit Cardferry.exe, 64-bit local server"
crossprocess_stages() {
  wanted win64-crossprocess || wanted win32-crossprocess || return 0
  if [ "$RUN32" = natively ]; then
    new_wine_prefix
    WINE_STARTED=1
  fi
  stage32 win32-crossprocess "$HEADING_CROSSPROCESS32" --timeout 300 -L crossprocess
  crossprocess64_stage
}
crossprocess64_stage() {
  wanted win64-crossprocess || return 0
  [ "$RUN32" = natively ] || new_wine_prefix
  begin_stage "tests: 64-bit Cardferry.exe, 64-bit local server"
  run_tests win64-crossprocess win64 --timeout 300 -L crossprocess
}

# The emulated 32-bit stages of a whole run, beside the others and first,
# for they take longest: on displays of their own, the in-process stage as
# soon as the 32-bit tree is built, the cross-process one once the 64-bit
# tree (its local server) is too. Their output waits in a log until the
# others' is shown.
EMULATED_LOG=$LOGS/emulated-32bit-stages.log
WIN64_BUILT=$BUILD/win64-built
emulated_stages() {
  # The namespace ends their Wine; the shared prefix's is the others'.
  trap - INT
  trap stop_displays EXIT
  trap 'exit 143' TERM
  ensure_worker_displays "$WORKERS"
  win32_stage
  until [ -e "$WIN64_BUILT" ]; do
    kill -0 "$MAIN" 2>/dev/null || exit 1
    sleep 1
  done
  stage32 win32-crossprocess "$HEADING_CROSSPROCESS32" --timeout 300 -L crossprocess
  end_stage
  exit $status
}

if [ -z "$ONLY" ] && [ "$RUN32" = emulated ] && [ "${CARDFERRY_SKIP_32BIT:-0}" != 1 ]; then
  rm -f "$WIN64_BUILT"
  build_win32
  end_stage
  MAIN=$$
  # A process group of their own, which the end of this run ends whole.
  set -m
  emulated_stages >"$EMULATED_LOG" 2>&1 &
  EMULATED=$!
  set +m
  build_win64
  end_stage
  touch "$WIN64_BUILT"
  ensure_worker_displays "$WORKERS"
  start_wine
  win64_stage
  demo_stage
  crossprocess64_stage
  native_stages
  end_stage
  stage "the emulated 32-bit stages, run beside the others"
  tail -n +1 -f --pid="$EMULATED" "$EMULATED_LOG" 2>/dev/null
  wait "$EMULATED" || status=1
  EMULATED=""
else
  if [ -z "$ONLY" ]; then
    build_windows
    end_stage
    ensure_worker_displays "$WORKERS"
    start_wine
  fi
  native_stages
  win64_stage
  win32_stage
  demo_stage
  crossprocess_stages
  end_stage
fi
[ -n "$ONLY" ] || stage "all stages: $(duration "$SECONDS")"
exit $status
