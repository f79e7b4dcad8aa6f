#!/bin/sh
# small_disks.sh mount|unmount DIR
# Two small file systems of our own for the file fault tests: DIR/full, a
# 256 KiB tmpfs that fills up during a copy pass, and DIR/readonly, a
# read-only tmpfs holding one export. Mounting needs root; without it the
# folders stay ordinary and the tests that need them skip.
set -u
dir=$2
case $1 in
  mount)
    mkdir -p "$dir/full" "$dir/readonly"
    "$0" unmount "$dir"
    mount -t tmpfs -o size=256k tmpfs "$dir/full" 2>/dev/null || exit 0
    mount -t tmpfs -o size=64k tmpfs "$dir/readonly" 2>/dev/null || exit 0
    printf '"First Name","Last Name","E-mail Address"\r\n"Ann","Lee","ann@example.com"\r\n' \
      >"$dir/readonly/contacts.csv"
    mount -o remount,ro "$dir/readonly"
    ;;
  unmount)
    for m in "$dir/full" "$dir/readonly"; do
      while mountpoint -q "$m" 2>/dev/null; do umount "$m" || break; done
    done
    ;;
esac
exit 0
