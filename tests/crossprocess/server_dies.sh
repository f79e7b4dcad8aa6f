#!/usr/bin/env bash
# server_dies.sh TEST SERVER: runs the test of a server that dies, then
# restarts Wine's server (Wine keeps a dead server's class registered until
# then) and registers the local server again. Wine's server is restarted
# before it too, so that no server left by an earlier test answers it.
source "$(dirname "$0")/../../scripts/common.sh"
restart_wine >/dev/null
use_local_server "${STANDIN_LOCAL_SERVER:-$2}"
set +e
wine "$1"
status=$?
set -e
restart_wine >/dev/null
use_local_server "${STANDIN_LOCAL_SERVER:-$2}"
exit $status
