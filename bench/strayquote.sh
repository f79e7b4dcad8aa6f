#!/usr/bin/env bash
# What one stray double quote costs an export, in every place a user could
# type it (bench/strayquote_measure.cpp): the export as it is, and the same
# saved again by a spreadsheet (bench/resave.py, into a temporary folder).
#
#   bench/strayquote.sh [--whole] [EXPORT]
#
# EXPORT defaults to the whole contacts folder among the real exports,
# ../shared/realexports/13-* beside the repository. Builds the measure in
# build/bench-native (Release), the benchmarks' native tree.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
TREE=$ROOT/build/bench-native
WHOLE=()
if [ "${1:-}" = --whole ]; then WHOLE=(--whole); shift; fi
EXPORT=${1:-}
if [ -z "$EXPORT" ]; then
  for folder in "$ROOT/../shared/realexports" /work/shared/realexports; do
    for f in "$folder"/13-*; do [ -f "$f" ] && EXPORT=$f && break 2; done
  done
fi
[ -n "$EXPORT" ] && [ -f "$EXPORT" ] || { echo "strayquote.sh: no export (give its path)" >&2; exit 2; }

cmake -S "$ROOT" -B "$TREE" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$TREE" -j "${JOBS:-$(nproc)}" --target strayquote-measure >/dev/null

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
RESAVE=$TMP/$(basename "${EXPORT%.*}")-resaved.csv
python3 "$ROOT/bench/resave.py" "$EXPORT" "$RESAVE"
"$TREE/bench/strayquote-measure" "${WHOLE[@]}" "$EXPORT" "$RESAVE"
