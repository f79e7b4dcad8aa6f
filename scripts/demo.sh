#!/usr/bin/env bash
# The demo on a machine without a display: Cardferry runs in a real window on
# a private Xvfb, the bundled sample export is converted through the window as
# a user would, the "from Outlook" book is printed and a screenshot written.
# Expects run.sh's set-up: the build, the Wine prefix and the display.
source "$(dirname "$0")/common.sh"

# CARDFERRY_BUILD=win32 runs the 32-bit program.
bin=$BUILD/${CARDFERRY_BUILD:-win64}
demo=$BUILD/demo
rm -rf "$demo"
mkdir -p "$demo"
cp "$ROOT/samples/outlook-contacts.csv" "$demo/"
POSTVANE_HOME=$(winepath -w "$demo/postvane" 2>/dev/null)
export POSTVANE_HOME

stage "run: Cardferry.exe on $DISPLAY with the stand-in Postvane server"
(cd "$demo" && exec wine "$bin/app/Cardferry.exe" </dev/null >"$LOGS/cardferry.log" 2>&1) &
app=$!

stage "demo: converting samples/outlook-contacts.csv through the window"
export_path=$(winepath -w "$demo/outlook-contacts.csv" 2>/dev/null)
wine "$bin/demo/drive.exe" convert "$export_path" </dev/null 2>>"$LOGS/demo-wine.log" | tr -d '\r' | tee "$LOGS/drive.log" \
  | sed -n 's/^\(caption\|box\)/   &/p' \
  || stage "demo: the run through the window did not finish; details in $LOGS/drive.log"
read -r _ x y w h < <(grep '^window' "$LOGS/drive.log") || true

shot=$BUILD/cardferry.png
import -display "$DISPLAY" -window root -crop "${w}x${h}+${x}+${y}" +repage "$shot" 2>"$LOGS/import.log" \
  && stage "demo: screenshot of the window in $shot"

wine "$bin/demo/drive.exe" close </dev/null >/dev/null 2>>"$LOGS/demo-wine.log"
wait "$app" && code=0 || code=$?
stage "demo: Cardferry ended with exit code $code"

stage "demo: what landed in the stand-in's store (standin-dump)"
wine "$bin/standin/standin-dump.exe" "$POSTVANE_HOME" </dev/null 2>>"$LOGS/demo-wine.log" | tr -d '\r'
