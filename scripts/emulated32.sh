#!/usr/bin/env bash
# emulated32.sh COMMAND...: the first process of the namespace that
# run_emulated32 (common.sh) makes. Gives the namespace a binfmt_misc of its
# own (Linux 6.7 and later allow it in a user namespace) in which i386 ELF
# programs, Wine's 32-bit loader among them, start under QEMU_I386; the
# machine's own binfmt_misc is left as it is. Then runs COMMAND; when it ends,
# so does the namespace, and with it every process still in it.
set -euo pipefail
fail() { printf '!! %s\n' "$*" >&2; exit 1; }

mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null \
  || fail "this namespace could not mount a binfmt_misc of its own to run 32-bit programs under qemu-i386"
# The usual i386 ELF magic and mask. F: the interpreter is opened now, so its
# path need not be seen later; P: the program's own argv[0] is kept; C:
# credentials come from the program, not from qemu.
magic='\x7f\x45\x4c\x46\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\xfc\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
printf ':qemu-i386:M::%s:%s:%s:FPC' "$magic" "$mask" "$QEMU_I386" >/proc/sys/fs/binfmt_misc/register \
  || fail "could not register qemu-i386 in the namespace's binfmt_misc"

# CARDFERRY_EMULATED_32BIT=1 gives COMMAND (through common.sh) the
# emulation's own Wine prefix, and so a Wine server of its own: no Wine
# program here reaches a server outside, nor the reverse.
export CARDFERRY_EMULATED_32BIT=1
"$@"
