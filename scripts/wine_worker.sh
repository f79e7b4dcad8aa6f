#!/bin/sh
# wine_worker.sh WINE PROGRAM [ARGUMENTS...]: a test program under Wine, in
# the Wine prefix and on the display of the worker ctest gave the test.
#
# The Wine stages run their tests side by side, each worker with a Wine
# prefix, a Wine server and an Xvfb display of its own, so that no two tests
# share the foreground window, the focus, the temporary folder or the
# stand-in's store. ctest hands a test its worker as the resource "wine"
# (tests/CMakeLists.txt; test.sh writes the resource file): worker 0 is the
# prefix the tree was configured with, worker N that prefix's copy
# WINEPREFIX-N, on the Nth display of CARDFERRY_WORKER_DISPLAYS (counted
# from 0). A program run without a worker (by hand, or ctest listing a
# program's tests) runs in the configured prefix, on DISPLAY.
worker=${CTEST_RESOURCE_GROUP_0_WINE:-}
if [ -n "$worker" ]; then
  id=${worker#id:}
  id=${id%%,*}
  [ "$id" = 0 ] || WINEPREFIX=$WINEPREFIX-$id
  n=0
  for display in ${CARDFERRY_WORKER_DISPLAYS:-}; do
    [ "$n" = "$id" ] && DISPLAY=$display
    n=$((n + 1))
  done
  export WINEPREFIX DISPLAY
fi
exec "$@"
