#!/usr/bin/env bash
# Instructions a contact, counted by valgrind's cachegrind (no cache model:
# it only counts), which gives the same counts on a busy machine as on an
# idle one: the whole conversion against the floor's calls alone (the floor
# less its preparing of the arguments). Each program runs at 1,000 and at
# 10,000 contacts; the difference, divided by 9,000, is what one contact
# costs, whatever the start-up costs.
#
#   bench/instructions.sh       (after bench/run.sh has built and made the exports;
#                               bench/run.sh ends with it)
#
# Callgrind counts the same, but now and then stops on an assertion about a
# signal that Wine sends (vgCallgrind_post_signal); cachegrind has no such
# check. For where the instructions go, run the same command with
# --tool=callgrind by hand.
source "$(dirname "$0")/../scripts/common.sh"

WIN=$BUILD/bench-win64
DATA=$BUILD/bench-data
export WINEPREFIX=$WIN/wineprefix
OUT=$BUILD/bench-instructions
unset POSTVANE_JOURNAL POSTVANE_FAIL POSTVANE_DUPLICATE_BOOKS
[ -x "$WIN/bench/convert-bench.exe" ] && [ -s "$DATA/contacts-10000/export.csv" ] \
  || fail "run bench/run.sh first: it builds the benchmarks and writes the exports"
ensure_packages valgrind
# Wine's own loader (WINE64, scripts/common.sh): valgrind cannot follow the
# shell script that `wine` is.
[ -x "$WINE64" ] || fail "no $WINE64"
# Wine's own programs (its services, device host, desktop), started by the
# first program, run outside valgrind: only the programs measured are followed.
WINE_OWN_PROGRAMS='*services.exe*,*winedevice.exe*,*explorer.exe*,*plugplay.exe*,*rpcss.exe*,*svchost.exe*,*wineboot.exe*,*conhost.exe*'

winpath() { printf 'Z:%s' "${1//\//\\}"; }

# instructions PROGRAM CONTACTS [ARGS...]: the instructions of that program's
# own process (valgrind follows the processes it starts).
instructions() {
  local program=$1 n=$2; shift 2
  local home=/dev/shm/cardferry-instructions-$$
  rm -rf "$OUT" "$home"
  mkdir -p "$OUT"
  if ! POSTVANE_HOME=$(winpath "$home") valgrind --tool=cachegrind --cache-sim=no \
    --trace-children=yes --trace-children-skip-by-arg="$WINE_OWN_PROGRAMS" \
    --cachegrind-out-file="$OUT/cachegrind.%p" "$WINE64" "$WIN/bench/$program.exe" \
    "$(winpath "$DATA/contacts-$n/export.csv")" "$@" >"$LOGS/instructions-$program.log" 2>&1; then
    rm -rf "$home"
    fail "$program failed under valgrind (see $LOGS/instructions-$program.log)"
  fi
  rm -rf "$home"
  # Wine's loader starts the program in more than one process under the
  # program's name; the program's own is the one that ran longest.
  grep -l "^cmd: .*$program.exe" "$OUT"/cachegrind.* |
    xargs awk '/^summary:/ && $2 > most { most = $2 } END { print most }'
}

per_contact() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", (b - a) / 9000 }'; }

trap stop_wine EXIT
ensure_display private
stage "wine: prefix $WINEPREFIX"
(setsid wineserver -p </dev/null >/dev/null 2>&1 &)
stage "cachegrind: each program at 1,000 and 10,000 contacts"
# One count to an assignment, so that a program that fails ends the script.
small=$(instructions convert-bench 1000)
big=$(instructions convert-bench 10000)
convert=$(per_contact "$small" "$big")
small=$(instructions floor-bench 1000)
big=$(instructions floor-bench 10000)
floor=$(per_contact "$small" "$big")
small=$(instructions floor-bench 1000 --prepare-only)
big=$(instructions floor-bench 10000 --prepare-only)
prepare=$(per_contact "$small" "$big")
calls=$(( floor - prepare ))
printf '   conversion %s instructions a contact; floor %s, of which %s make the arguments: %s for the calls\n' \
  "$convert" "$floor" "$prepare" "$calls"
awk -v c="$convert" -v f="$calls" 'BEGIN {
  printf "   conversion against the calls alone: %.3f (our own cost %d instructions a contact)\n", c / f, c - f }'
# For bench/run.sh, which judges the conversion by these counts.
printf '%s %s\n' "$convert" "$calls" >"$OUT/per-contact.txt"
