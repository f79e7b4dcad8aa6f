#!/usr/bin/env bash
# local_server.sh use SERVER | restore SERVER
# use: the stand-in reached as a local server by clients of both bitnesses
# (STANDIN_LOCAL_SERVER, when set, instead of SERVER); restore: the
# in-process servers registered again in their views.
source "$(dirname "$0")/../../scripts/common.sh"
server=${STANDIN_LOCAL_SERVER:-$2}
case $1 in
  use) use_local_server "$server" ;;
  restore) restore_inproc_servers "$server" ;;
  *) fail "usage: local_server.sh use|restore SERVER" ;;
esac
