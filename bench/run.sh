#!/usr/bin/env bash
# Builds the benchmarks (Release), makes the exports once, and runs each
# benchmark side by side with its baseline: the two alternate, several times,
# and the median of the pairs' ratios is set against the goal.
#
#   bench/run.sh            the full run (about 20 minutes once built, the
#                           instruction counts of bench/instructions.sh included)
#   bench/run.sh --quick    smaller exports and fewer runs, for a first look
#
# The stand-in is the in-process DLL for every stage but the cross-process
# one, which registers the local server around itself.
source "$(dirname "$0")/../scripts/common.sh"

BENCH_PACKAGES=(valgrind)

QUICK=0
case "${1:-}" in
  --quick) QUICK=1 ;;
  "") ;;
  *) fail "usage: bench/run.sh [--quick]" ;;
esac

WIN=$BUILD/bench-win64
NATIVE=$BUILD/bench-native
DATA=$BUILD/bench-data
export WINEPREFIX=$WIN/wineprefix
# The stand-in's store on a memory file system when there is one: its line
# per call then costs the same from run to run, and a slow disk does not
# hide what the client itself costs.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  HOME_DIR=/dev/shm/cardferry-bench-$$
else
  HOME_DIR=$DATA/home
fi
unset POSTVANE_JOURNAL POSTVANE_FAIL POSTVANE_DUPLICATE_BOOKS

if [ $QUICK = 1 ]; then
  RUNS=3 COPY_EXPORT=contacts-10000 SCAN_EXPORT=contacts-10000 CONVERT_CONTACTS=10000
  CROSS_CONTACTS=100
else
  RUNS=7 COPY_EXPORT=export-100mb SCAN_EXPORT=export-100mb CONVERT_CONTACTS=100000
  CROSS_CONTACTS=1000
fi
CONVERT_RUNS=$(( RUNS > 5 ? 5 : RUNS ))
# Across processes a contact takes tens of milliseconds: three runs each.
CROSS_RUNS=3
TIME_RATIO=- CPU_RATIO=- CROSS_RATIO=-

# -- Helpers ------------------------------------------------------------------

# Median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# The value after `key` in a line of "key value" pairs (a Windows program's
# lines end in CR LF).
field() { awk -v key="$1" '{ sub(/\r$/, ""); for (i = 1; i < NF; i++) if ($i == key) { print $(i + 1); exit } }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
# verdict VALUE OP GOAL: "met" or "MISSED".
verdict() { awk -v v="$1" -v op="$2" -v g="$3" 'BEGIN { ok = (op == ">=") ? v >= g : v <= g; print ok ? "met" : "MISSED" }'; }
winpath() { printf 'Z:%s' "${1//\//\\}"; }
# Seconds taken by a command, from the shell's clock.
elapsed() {
  local t0=$EPOCHREALTIME
  "$@" >/dev/null
  awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.6f", b - a }'
}
wine_quiet() { wine "$@" 2>>"$LOGS/bench-wine.log"; }

build() {
  stage "build: bench-native and bench-win64 (Release)"
  logged bench-configure-native cmake -S "$ROOT" -B "$NATIVE" -G Ninja -DCMAKE_BUILD_TYPE=Release
  logged bench-build-native cmake --build "$NATIVE" -j "$JOBS" --target copypass-bench scan-bench memory-bench
  logged bench-configure-win64 cmake -S "$ROOT" -B "$WIN" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-x86_64.cmake"
  logged bench-build-win64 cmake --build "$WIN" -j "$JOBS" \
    --target copypass-bench floor-bench convert-bench postvane_standin postvane_standin_server
}

# Each export in a folder of its own, as the scratch file goes beside it.
make_exports() {
  local made=0 n
  for n in 100 1000 10000 100000; do
    if [ ! -s "$DATA/contacts-$n/export.csv" ]; then
      mkdir -p "$DATA/contacts-$n"
      python3 "$ROOT/bench/make_export.py" "$DATA/contacts-$n/export.csv" --contacts "$n"
      made=1
    fi
  done
  if [ $QUICK = 0 ] && [ ! -s "$DATA/export-100mb/export.csv" ]; then
    mkdir -p "$DATA/export-100mb"
    python3 "$ROOT/bench/make_export.py" "$DATA/export-100mb/export.csv" --megabytes 100
    made=1
  fi
  for n in 1 100; do
    if [ ! -s "$DATA/two-line-${n}mb/export.csv" ]; then
      mkdir -p "$DATA/two-line-${n}mb"
      python3 "$ROOT/bench/make_export.py" "$DATA/two-line-${n}mb/export.csv" --megabytes "$n" --two-line-values
      made=1
    fi
  done
  if [ $made = 1 ]; then stage "data: exports written to $DATA"; else stage "data: exports in $DATA reused"; fi
}

# The Wine prefix as the tests have it (scripts/common.sh), then the
# benchmarks' own stand-in registered over whatever start_wine registered: the
# Release build that the benchmarks are linked with.
start_bench_wine() {
  start_wine
  register_bench_dll
}
register_bench_dll() {
  # A 64-bit DLL, registered by the 64-bit regsvr32 (plain "wine" starts the
  # 32-bit one where Wine's 32-bit half runs).
  setsid "$WINE64" regsvr32 /s "$WIN/standin/postvane-standin.dll" </dev/null >"$LOGS/bench-regsvr32.log" 2>&1 \
    || fail "could not register the stand-in automation server"
}

finish() {
  rm -rf "$HOME_DIR"
  stop_wine
}

machine() {
  stage "machine"
  printf '   %s processors, %s, %s GiB memory, %s\n' "$(nproc)" \
    "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')" \
    "$(awk '/MemTotal/ { printf "%.0f", $2 / 1048576 }' /proc/meminfo)" "$(wine --version)"
  printf '   load average before the runs: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
}

# -- 1. The copy pass against cp ------------------------------------------------

copy_pass() {
  local dir=$DATA/$COPY_EXPORT src=$DATA/$COPY_EXPORT/export.csv
  local scratch=$dir/copy.cvt copy=$dir/copy.cp
  local bytes; bytes=$(stat -c %s "$src")
  stage "1. copy pass (Windows build under Wine) against cp, $COPY_EXPORT ($bytes bytes), $RUNS runs each"
  local ours theirs i r=() o=() c=()
  # Both once first, so that the file is in the page cache for both.
  wine_quiet "$WIN/bench/copypass-bench.exe" "$(winpath "$src")" "$(winpath "$scratch")" >/dev/null
  cp "$src" "$copy"
  for i in $(seq "$RUNS"); do
    ours=$(wine_quiet "$WIN/bench/copypass-bench.exe" "$(winpath "$src")" "$(winpath "$scratch")" | field seconds)
    theirs=$(elapsed cp "$src" "$copy")
    o+=("$ours") c+=("$theirs") r+=("$(ratio "$theirs" "$ours")")
  done
  local mo mc mr
  mo=$(printf '%s\n' "${o[@]}" | median) mc=$(printf '%s\n' "${c[@]}" | median)
  mr=$(printf '%s\n' "${r[@]}" | median)
  awk -v o="$mo" -v c="$mc" -v b="$bytes" 'BEGIN {
    printf "   copy pass %.3f s (%.0f MB/s)   cp %.3f s (%.0f MB/s)\n", o, b / o / 1e6, c, b / c / 1e6 }'
  printf '   speed against cp: %s (median of the pairs)   goal >= 0.5   %s\n' "$mr" "$(verdict "$mr" ">=" 0.5)"
  rm -f "$copy"

  # System calls: strace -c for the whole process, and the calls on the
  # export's and the scratch file's descriptors picked out by their paths,
  # which strace -y prints beside each descriptor.
  local summary=$LOGS/bench-strace-summary.txt trace=$LOGS/bench-strace-files.txt
  strace -f -c -o "$summary" wine "$WIN/bench/copypass-bench.exe" "$(winpath "$src")" "$(winpath "$scratch")" \
    >/dev/null 2>>"$LOGS/bench-wine.log"
  strace -f -y -s 0 -o "$trace" -e trace=read,write,pread64,pwrite64,readv,writev,preadv,pwritev,lseek \
    wine "$WIN/bench/copypass-bench.exe" "$(winpath "$src")" "$(winpath "$scratch")" >/dev/null 2>>"$LOGS/bench-wine.log"
  local blocks reads writes others total
  blocks=$(( (bytes + 65535) / 65536 ))
  reads=$(grep -v 'resumed>' "$trace" | grep -cE "(read|pread64|readv|preadv)\([0-9]+<$src>" || true)
  writes=$(grep -v 'resumed>' "$trace" | grep -cE "(write|pwrite64|writev|pwritev)\([0-9]+<$scratch>" || true)
  others=$(grep -v 'resumed>' "$trace" | grep -E "<($src|$scratch)>" | grep -cvE '^[0-9]+ +(p?read(v|64)?|p?write(v|64)?)\(' || true)
  # strace -c sums 64-bit and 32-bit mode system calls in tables of their own.
  total=$(awk '$NF == "total" { n += $4 } END { print n }' "$summary")
  printf '   system calls: %s reads of the export, %s writes of the scratch file, %s others on them, for %s blocks of 64 KiB\n' \
    "$reads" "$writes" "$others" "$blocks"
  printf '   (the whole process, Wine included: %s system calls; strace -c in %s)\n' "$total" "$summary"
  # Counts near the number of blocks, not merely below it: a path match that
  # counted nothing must not pass for a goal met.
  local met=met
  [ "$reads" -le $(( blocks + 4 )) ] && [ "$writes" -le $(( blocks + 4 )) ] &&
    [ "$reads" -ge $(( blocks - 4 )) ] && [ "$writes" -ge $(( blocks - 4 )) ] || met=MISSED
  printf '   goal: one read and one write per block, give or take 4   %s\n' "$met"
  rm -f "$scratch"
}

# -- 2. The line reader and scanner against Python's csv module -------------------

scan() {
  local dir=$DATA/$SCAN_EXPORT
  local scratch=$dir/scan.cvt
  stage "2. line reader and scanner (native) against Python's csv module, $SCAN_EXPORT after the copy pass, $RUNS runs each"
  "$NATIVE/bench/copypass-bench" "$dir/export.csv" "$scratch" >/dev/null
  local ours theirs i r=() o=() p=()
  python3 "$ROOT/bench/csv_baseline.py" "$scratch" >/dev/null  # the page cache, and Python's own files
  for i in $(seq "$RUNS"); do
    ours=$("$NATIVE/bench/scan-bench" "$scratch" | field seconds)
    theirs=$(python3 "$ROOT/bench/csv_baseline.py" "$scratch" | field seconds)
    o+=("$ours") p+=("$theirs") r+=("$(ratio "$theirs" "$ours")")
  done
  local mo mp mr contacts
  contacts=$("$NATIVE/bench/scan-bench" "$scratch" | field contacts)
  mo=$(printf '%s\n' "${o[@]}" | median) mp=$(printf '%s\n' "${p[@]}" | median)
  mr=$(printf '%s\n' "${r[@]}" | median)
  awk -v o="$mo" -v p="$mp" -v n="$contacts" 'BEGIN {
    printf "   scan %.3f s (%.0f contacts/s)   csv module %.3f s (%.0f contacts/s)\n", o, n / o, p, n / p }'
  printf '   speed against the csv module: %s (median of the pairs)   goal >= 5   %s\n' "$mr" "$(verdict "$mr" ">=" 5)"
  rm -f "$scratch"
}

# -- 7. The memory of an export of joined lines -----------------------------------

# Every contact of these exports takes two of its lines, so every line of the
# scratch file is a joined line, which the copy pass keeps for the run's
# report: the most it can keep for an export of that size. The record must
# stay at a few bytes a joined line, so that the 32-bit program reads the
# 100 MB export too.
joined_memory() {
  stage "7. peak memory (native): the copy pass and the import loop over a 100 MB export of two-line values against a 1 MB one"
  local small big
  small=$("$NATIVE/bench/memory-bench" "$DATA/two-line-1mb/export.csv" "$DATA/two-line-1mb/memory.cvt") \
    || fail "memory-bench failed on the 1 MB export"
  big=$("$NATIVE/bench/memory-bench" "$DATA/two-line-100mb/export.csv" "$DATA/two-line-100mb/memory.cvt") \
    || fail "memory-bench failed on the 100 MB export"
  rm -f "$DATA/two-line-1mb/memory.cvt" "$DATA/two-line-100mb/memory.cvt"
  local ps pb lines bytes each
  ps=$(field peak-memory <<<"$small") pb=$(field peak-memory <<<"$big")
  lines=$(field joined-lines <<<"$big") bytes=$(field joined-bytes <<<"$big")
  each=$(ratio "$bytes" "$lines")
  awk -v s="$ps" -v b="$pb" 'BEGIN { printf "   1 MB: %.1f MiB   100 MB: %.1f MiB (growth %.2f, for information)\n", s / 1048576, b / 1048576, b / s }'
  printf '   joined lines kept: %s in %s bytes, %s a joined line   goal <= 4   %s\n' \
    "$lines" "$bytes" "$each" "$(verdict "$each" "<=" 4)"
}

# -- 3. and 4. The whole conversion against the floor; its memory ----------------

# expect_server KIND OUTPUT...: each benchmark line says where the stand-in
# ran; a figure of the wrong kind must not pass for the right one.
expect_server() {
  local kind=$1 line; shift
  for line in "$@"; do
    [ "$(field server <<<"$line")" = "$kind" ] \
      || fail "the stand-in did not run as expected ($kind): ${line%%$'\n'*}"
  done
}

convert_once() {
  rm -rf "$HOME_DIR"
  POSTVANE_HOME=$(winpath "$HOME_DIR") wine_quiet "$WIN/bench/convert-bench.exe" "$(winpath "$1")"
}
floor_once() {
  rm -rf "$HOME_DIR"
  POSTVANE_HOME=$(winpath "$HOME_DIR") wine_quiet "$WIN/bench/floor-bench.exe" "$(winpath "$1")"
}

conversion() {
  local n=$CONVERT_CONTACTS
  local src=$DATA/contacts-$n/export.csv
  stage "3. whole conversion (Convert click to \"&Convert\") against the floor of 36 calls a contact, $n contacts, $CONVERT_RUNS runs each"
  local out floor i r=() rc=() c=() f=() cps=() fps=() peaks=()
  for i in $(seq "$CONVERT_RUNS"); do
    out=$(convert_once "$src") || fail "the conversion failed: $out (see $LOGS/bench-wine.log)"
    floor=$(floor_once "$src") || fail "the floor program failed (see $LOGS/bench-wine.log)"
    expect_server in-process "$out" "$floor"
    c+=("$(field seconds <<<"$out")") f+=("$(field seconds <<<"$floor")")
    cps+=("$(field per-second <<<"$out")") fps+=("$(field per-second <<<"$floor")")
    r+=("$(ratio "$(field seconds <<<"$out")" "$(field seconds <<<"$floor")")")
    rc+=("$(ratio "$(field cpu <<<"$out")" "$(field cpu <<<"$floor")")")
    peaks+=("$(field peak-working-set <<<"$out")")
  done
  printf '%s\n' "$out" | tail -n +2 | sed 's/^/   last run, by stage:/' | sed 's/:  */: /'
  local mr mrc
  mr=$(printf '%s\n' "${r[@]}" | median) mrc=$(printf '%s\n' "${rc[@]}" | median)
  printf '   conversion %.3f s (%s contacts/s)   floor %.3f s (%s contacts/s)\n' \
    "$(printf '%s\n' "${c[@]}" | median)" "$(printf '%s\n' "${cps[@]}" | median)" \
    "$(printf '%s\n' "${f[@]}" | median)" "$(printf '%s\n' "${fps[@]}" | median)"
  # Beside the instruction counts below, which give the verdict: time ratios
  # against an in-process stand-in move with the processor.
  printf '   time against the floor: %s (median of the pairs; processor time %s)   for information\n' \
    "$mr" "$mrc"
  TIME_RATIO=$mr CPU_RATIO=$mrc

  local small=1000 big=$n
  stage "4. peak working set: $big contacts against $small contacts (the stand-in's memory included)"
  local p=()
  for i in $(seq "$CONVERT_RUNS"); do
    out=$(convert_once "$DATA/contacts-$small/export.csv") || fail "the conversion failed: $out"
    p+=("$(field peak-working-set <<<"$out")")
  done
  local ps pb mr4
  ps=$(printf '%s\n' "${p[@]}" | median) pb=$(printf '%s\n' "${peaks[@]}" | median)
  mr4=$(ratio "$pb" "$ps")
  awk -v s="$ps" -v b="$pb" -v ns="$small" -v nb="$big" 'BEGIN {
    printf "   %d contacts: %.1f MiB   %d contacts: %.1f MiB\n", ns, s / 1048576, nb, b / 1048576 }'
  printf '   growth: %s   goal <= 1.1   %s\n' "$mr4" "$(verdict "$mr4" "<=" 1.1)"
}

# -- 5. The whole conversion against the floor, across processes ----------------

# The real user's time: the program and the mail client are two processes,
# and every call is a round trip between them. The stand-in's local server
# (a process of its own, started by COM with the client's environment) serves
# the conversion and the floor alike; the program should add little to the
# time the conversation itself takes.
cross_process() {
  local n=$CROSS_CONTACTS src=$DATA/contacts-$CROSS_CONTACTS/export.csv
  local server=$WIN/standin/postvane-standin-server.exe
  stage "5. whole conversion against the floor, the stand-in as a local server (a process of its own), $n contacts, $CROSS_RUNS runs each"
  use_local_server "$server"
  local out floor i r=() c=() f=()
  for i in $(seq "$CROSS_RUNS"); do
    out=$(convert_once "$src") || fail "the conversion failed: $out (see $LOGS/bench-wine.log)"
    floor=$(floor_once "$src") || fail "the floor program failed (see $LOGS/bench-wine.log)"
    expect_server local "$out" "$floor"
    c+=("$(field seconds <<<"$out")") f+=("$(field seconds <<<"$floor")")
    r+=("$(ratio "$(field seconds <<<"$out")" "$(field seconds <<<"$floor")")")
  done
  # The other stages and bench/instructions.sh use the DLL.
  setsid wine "$server" /UnregServer </dev/null >"$LOGS/bench-unregserver.log" 2>&1 || true
  register_bench_dll
  local mc mf mr
  mc=$(printf '%s\n' "${c[@]}" | median) mf=$(printf '%s\n' "${f[@]}" | median)
  mr=$(printf '%s\n' "${r[@]}" | median)
  awk -v c="$mc" -v f="$mf" -v n="$n" 'BEGIN {
    printf "   conversion %.3f s (%.3f ms a contact)   floor %.3f s (%.3f ms a contact)\n", c, c * 1000 / n, f, f * 1000 / n }'
  # Only wall time: the processor time of a process leaves out the server's.
  printf '   time against the floor: %s (median of the pairs %s)   for information\n' "$mr" "${r[*]}"
  CROSS_RATIO=$mr
}

# -- 6. Round trips a contact across processes -----------------------------------

# Across processes the calls that reach the server are the time: each is a
# round trip to its process. bench/roundtrips.sh counts them from the
# stand-in's journal (and the reference counting that crosses, from Wine's
# trace) for the conversion and the floor, and starts Wine afresh, so that
# its trace is of the counted programs alone.
round_trips() {
  stage "6. round trips a contact across processes, the conversion beside the floor"
  stop_wine
  wineserver -w >/dev/null 2>&1 || true
  bash "$ROOT/bench/roundtrips.sh" | grep -v '^== ' || fail "bench/roundtrips.sh failed"
  printf '   time against the floor across processes (5.): %s   for information\n' "$CROSS_RATIO"
}

# -- 3. The whole conversion against the floor, in instructions ----------------

# Valgrind counts the same instructions on any processor and however busy
# the machine is, so the goal is judged here. bench/instructions.sh starts
# Wine afresh, with only the measured programs under valgrind.
conversion_instructions() {
  stage "3. whole conversion against the floor's calls alone, in instructions a contact (valgrind)"
  stop_wine
  wineserver -w >/dev/null 2>&1 || true
  bash "$ROOT/bench/instructions.sh" | grep -v '^== ' || fail "bench/instructions.sh failed"
  local convert calls r
  read -r convert calls < "$BUILD/bench-instructions/per-contact.txt"
  r=$(ratio "$convert" "$calls")
  printf '   instructions against the floor: %s   goal <= 1.2   %s   (time %s, processor time %s: information)\n' \
    "$r" "$(verdict "$r" "<=" 1.2)" "$TIME_RATIO" "$CPU_RATIO"
}

# -- The run --------------------------------------------------------------------

# What the benchmarks need beyond the tests' packages: valgrind for the
# instruction counts.
ensure_packages "${BENCH_PACKAGES[@]}"
build
make_exports
trap finish EXIT
ensure_display
start_bench_wine
machine
copy_pass
scan
joined_memory
conversion
cross_process
round_trips
conversion_instructions
