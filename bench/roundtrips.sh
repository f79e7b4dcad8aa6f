#!/usr/bin/env bash
# Cross-process round trips a contact: the conversion (convert-bench.exe, the
# real main window) against the floor (floor-bench.exe), with the stand-in
# as a local server, a process of its own, as the user's mail client is.
#
#   bench/roundtrips.sh     (after bench/run.sh has built the benchmarks;
#                           bench/run.sh runs it after its timed stages)
#   BENCH_TREE=build/win64 bench/roundtrips.sh
#                           the same with the programs of another build tree,
#                           e.g. the tests' own: the counts do not depend on
#                           how the programs were optimised
#
# Two counts, each program on the 100-contact export and on a 1-contact one;
# the difference, divided by 99, is what one contact costs, and what the
# 1-contact run makes besides is the session's own (opening, the book):
#
# - the stand-in's journal (POSTVANE_JOURNAL): every GetIDsOfNames and Invoke
#   that reaches the server, each one round trip to its process;
# - Wine's trace of COM's channel (WINEDEBUG=trace+ole), from which the
#   remote reference counting shows too: every call through a proxy gets its
#   buffer from the client channel, which names the interface called, and
#   IRemUnknown's calls (RemQueryInterface, RemAddRef, RemRelease) are the
#   QueryInterface, AddRef and Release that cross to the server. GetBuffer's
#   line names the message and the interface, SendReceive's the message and
#   the method's number.
source "$(dirname "$0")/../scripts/common.sh"

WIN=${BENCH_TREE:-$BUILD/bench-win64}
WIN=$(cd "$WIN" 2>/dev/null && pwd) || fail "no build tree ${BENCH_TREE:-$BUILD/bench-win64}"
DATA=$BUILD/bench-data
OUT=$BUILD/bench-roundtrips
SERVER=$WIN/standin/postvane-standin-server.exe
export WINEPREFIX=$WIN/wineprefix
unset POSTVANE_JOURNAL POSTVANE_FAIL POSTVANE_DUPLICATE_BOOKS
[ -x "$WIN/bench/convert-bench.exe" ] && [ -x "$WIN/bench/floor-bench.exe" ] && [ -f "$SERVER" ] \
  || fail "run bench/run.sh first: it builds the benchmarks"

SMALL=1 BIG=100
for n in $SMALL $BIG; do
  if [ ! -s "$DATA/contacts-$n/export.csv" ]; then
    mkdir -p "$DATA/contacts-$n"
    python3 "$ROOT/bench/make_export.py" "$DATA/contacts-$n/export.csv" --contacts "$n"
  fi
done

winpath() { printf 'Z:%s' "${1//\//\\}"; }

# The in-process DLL registered again for the other benchmarks, as
# bench/run.sh leaves the prefix.
finish() {
  setsid wine "$SERVER" /UnregServer </dev/null >"$LOGS/bench-unregserver.log" 2>&1 || true
  setsid "$WINE64" regsvr32 /s "$WIN/standin/postvane-standin.dll" </dev/null \
    >"$LOGS/bench-regsvr32.log" 2>&1 || true
  rm -rf "$HOME_DIR"
  stop_wine
}
HOME_DIR=/dev/shm/cardferry-roundtrips-$$
[ -d /dev/shm ] && [ -w /dev/shm ] || HOME_DIR=$DATA/roundtrips-home
trap finish EXIT
ensure_display private
start_wine
use_local_server "$SERVER"
mkdir -p "$OUT"

# count PROGRAM N: runs PROGRAM on the N-contact export, journal and trace
# on; prints the journal's GetIDsOfNames and Invoke, and the channel's calls
# of IDispatch and of IRemUnknown by method (3 RemQueryInterface, 4
# RemAddRef, 5 RemRelease).
count() {
  local program=$1 n=$2
  local journal=$OUT/$program-$n.jsonl trace=$OUT/$program-$n.trace out
  rm -rf "$HOME_DIR" "$journal"
  out=$(POSTVANE_HOME=$(winpath "$HOME_DIR") POSTVANE_JOURNAL=$(winpath "$journal") \
        WINEDEBUG=trace+ole wine "$WIN/bench/$program.exe" "$(winpath "$DATA/contacts-$n/export.csv")" \
        2>"$trace") || fail "$program failed on $n contacts (see $trace)"
  [ "$(printf '%s\n' "$out" | head -n 1 | awk '{ sub(/\r$/, ""); print $NF }')" = local ] \
    || fail "$program did not reach the stand-in as a local server: $out"
  python3 - "$journal" "$trace" <<'EOF'
import re, sys
journal, trace = sys.argv[1], sys.argv[2]
calls = {"GetIDsOfNames": 0, "Invoke": 0}
for line in open(journal, encoding="utf-8", errors="replace"):
    m = re.match(r'\{"call":"(\w+)"', line)
    if m and m.group(1) in calls:
        calls[m.group(1)] += 1
# Each call through a proxy: GetBuffer names the message and the interface,
# SendReceive the same message and the method's number.
IDISPATCH = "{00020400-0000-0000-c000-000000000046}"
IREMUNKNOWN = "{00000131-0000-0000-c000-000000000046}"
channel = {"dispatch": 0, "remqi": 0, "remaddref": 0, "remrelease": 0, "other": 0}
remunknown = {3: "remqi", 4: "remaddref", 5: "remrelease"}
interface_of = {}
for line in open(trace, encoding="utf-8", errors="replace"):
    low = line.lower()
    m = re.search(r"clientrpcchannelbuffer_getbuffer \([0-9a-f]+\)->\(([0-9a-f]+),(\{[-0-9a-f]+\})", low)
    if m:
        interface_of[m.group(1)] = m.group(2)
        continue
    m = re.search(r"clientrpcchannelbuffer_sendreceive ([0-9a-f]+), imethod (\d+)", low)
    if not m:
        continue
    iid = interface_of.pop(m.group(1), None)
    if iid == IDISPATCH:
        channel["dispatch"] += 1
    elif iid == IREMUNKNOWN:
        # The number may carry RPC_FLAGS_VALID_BIT (0x8000).
        channel[remunknown.get(int(m.group(2)) & 0x7FFF, "other")] += 1
    else:
        channel["other"] += 1
print(calls["GetIDsOfNames"], calls["Invoke"], channel["dispatch"], channel["remqi"],
      channel["remaddref"], channel["remrelease"], channel["other"])
EOF
}

stage "round trips: conversion and floor, $SMALL and $BIG contacts, stand-in as a local server"
declare -A counts
for program in convert-bench floor-bench; do
  for n in $SMALL $BIG; do
    counts[$program-$n]=$(count "$program" "$n") || exit 1
  done
done

# A contact's share of each count, and the session's own.
python3 - "$SMALL" "$BIG" "${counts[convert-bench-$SMALL]}" "${counts[convert-bench-$BIG]}" \
  "${counts[floor-bench-$SMALL]}" "${counts[floor-bench-$BIG]}" <<'EOF'
import sys
small, big = int(sys.argv[1]), int(sys.argv[2])
rows = [list(map(int, a.split())) for a in sys.argv[3:7]]
names = ["GetIDsOfNames", "Invoke", "IDispatch calls through the channel", "RemQueryInterface",
         "RemAddRef", "RemRelease", "other channel calls"]
def share(s, b):
    per = [(y - x) / (big - small) for x, y in zip(s, b)]
    fixed = [x - small * p for x, p in zip(s, per)]
    return per, fixed
conv, conv_fixed = share(rows[0], rows[1])
floor, floor_fixed = share(rows[2], rows[3])
print("   a contact                               conversion   floor")
for i, name in enumerate(names):
    print(f"   {name:<38} {conv[i]:>10.2f} {floor[i]:>7.2f}")
trips = lambda v: v[0] + v[1]
print(f"   round trips a contact (journal: GetIDsOfNames + Invoke)  conversion {trips(conv):.2f}   floor {trips(floor):.2f}")
print(f"   the session's own, once a run          conversion {trips(conv_fixed):.0f}   floor {trips(floor_fixed):.0f}")
refs = lambda v: v[3] + v[4] + v[5]
print(f"   reference crossings a contact (Rem*)   conversion {refs(conv):.2f}   floor {refs(floor):.2f}")
print(f"   every crossing a contact (the channel)  conversion {conv[2] + refs(conv) + conv[6]:.2f}   floor {floor[2] + refs(floor) + floor[6]:.2f}")
if conv[2] == 0 and floor[2] == 0:
    print("   (Wine's trace named no channel call: the reference crossings are not known)")
EOF
