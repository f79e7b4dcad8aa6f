#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a while.
#   fuzz/run.sh [seconds]      (default 60 seconds per target)
# Inputs that make a target fail are kept in fuzz/regressions/<target>/, where
# ctest runs them again; inputs that add coverage stay in the build tree.
# FUZZ_BUILD names the build folder under build/ (default: fuzz).
source "$(dirname "$0")/../scripts/common.sh"

seconds=${1:-60}
name=${FUZZ_BUILD:-fuzz}
targets=(fuzz_scanner fuzz_copy_lines fuzz_foldertext)

configure_and_build "$name" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCARDFERRY_FUZZ=ON

status=0
for target in "${targets[@]}"; do
  stage "fuzz: $target for $seconds s"
  work=$BUILD/$name/fuzz/work/$target
  kept=$ROOT/fuzz/regressions/$target
  mkdir -p "$work/corpus" "$kept"
  log=$LOGS/fuzz-$target.log
  if ! "$BUILD/$name/fuzz/$target" -max_total_time="$seconds" -artifact_prefix="$kept/" \
      "$work/corpus" "$ROOT/fuzz/corpus/$target" "$kept" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    printf '!! %s failed; the input is kept in %s; full log in %s\n' "$target" "$kept" "$log" >&2
    status=1
  fi
done
exit $status
