# Shared by run.sh and test.sh: packages, builds, and the private Wine prefix.
# Quiet by design: one line per stage; the details go to build/logs/.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=$ROOT/build
LOGS=$BUILD/logs
# Inside the emulation's namespace (emulated32.sh) the 32-bit stages keep
# their logs apart: they may run beside the others.
[ "${CARDFERRY_EMULATED_32BIT:-0}" = 1 ] && LOGS=$BUILD/logs/emulated32
mkdir -p "$LOGS"

# C.UTF-8 gives Wine the ANSI code page 1252 (Western European).
export LANG=C.UTF-8 LC_ALL=C.UTF-8
export WINEDEBUG=-all
# One 64-bit prefix for both builds: it holds the registry's 64-bit and
# 32-bit views. With Wine's 32-bit half installed, "wine" starts Wine's own
# programs (regsvr32, reg) in their 32-bit build; WINE64 starts the 64-bit ones.
# The 32-bit programs run under emulation (emulated32.sh) have a prefix and
# a Wine server of their own, inside the emulation's namespace.
SHARED_WINEPREFIX=$BUILD/win64/wineprefix
EMULATED_WINEPREFIX=$BUILD/win32/wineprefix
export CARDFERRY_EMULATED_32BIT=${CARDFERRY_EMULATED_32BIT:-0}
if [ "$CARDFERRY_EMULATED_32BIT" = 1 ]; then
  export WINEPREFIX=$EMULATED_WINEPREFIX
else
  export WINEPREFIX=$SHARED_WINEPREFIX
fi
WINE64=/usr/lib/wine/wine64
# No Mono or Gecko installer dialogs in a new prefix.
export WINEDLLOVERRIDES="mscoree=;mshtml="
JOBS=$(nproc 2>/dev/null || echo 2)

stage() { printf '== %s\n' "$*"; }

# Timed stages: a heading begun with begin_stage is followed, when the next
# one begins or end_stage is called, by the time its stage took.
STAGE_START=
begin_stage() {
  end_stage
  stage "$*"
  STAGE_START=$SECONDS
}
end_stage() {
  [ -n "$STAGE_START" ] || return 0
  printf '   took %s\n' "$(duration $((SECONDS - STAGE_START)))"
  STAGE_START=
}
# duration SECONDS: "4m 05s".
duration() { printf '%dm %02ds' $(($1 / 60)) $(($1 % 60)); }
fail() { printf '!! %s\n' "$*" >&2; exit 1; }

# Runs a command with its output in a log file; shows the log's end on failure.
logged() {
  local log=$LOGS/$1.log; shift
  if ! "$@" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    fail "failed; full log in $log"
  fi
}

PACKAGES=(cmake ninja-build g++ clang libclang-rt-14-dev googletest python3
          mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
          wine wine64 fonts-wine xvfb x11-utils imagemagick strace file ccache)

# Wine's 32-bit half, for the 32-bit programs: from Debian's i386 architecture.
I386_PACKAGES=(wine32:i386)

# ensure_packages [PACKAGE...]: the list above and the caller's own.
ensure_packages() {
  local missing=()
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  for p in "${PACKAGES[@]}" "${I386_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -eq 0 ]; then
    stage "packages: all present"
  else
    begin_stage "packages: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    logged apt-update apt-get update -q
    logged apt-install apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
  choose_wine_loader
}

# Some virtual machines' kernels run 64-bit programs only, Wine's 32-bit
# loader among them (exec fails with "Exec format error"). There Wine runs
# through its 64-bit loader alone: a `wine` of our own comes first on PATH,
# and a `wine-stable` for Debian's tool wrappers (winepath). The 32-bit
# programs then run under qemu-i386's user-mode emulation, in a namespace of
# their own (emulated32.sh), where the kernel lets one have its own
# binfmt_misc (6.7 and later); on an older kernel they are built, not run.
#
# RUNS_32BIT: Wine's 32-bit loader runs here (natively, or inside that
# namespace). RUN32: how the 32-bit programs run on this machine, "natively",
# "emulated" or "none" (NOT_RUN32 then says why). Chosen when this file is
# sourced, for every script, and again once ensure_packages has installed
# Wine; said once.
export RUNS_32BIT=${RUNS_32BIT:-1}
RUN32=natively
NOT_RUN32=
WINE_SHIMS=$BUILD/wine64-only
choose_wine_loader() {
  [ -x "$WINE64" ] || return 0  # no Wine yet
  # CARDFERRY_RUN32=emulated: emulated even where the kernel runs 32-bit
  # programs, to try on such a machine what the others do.
  local forced=0
  [ "${CARDFERRY_RUN32:-}" = emulated ] && [ "$CARDFERRY_EMULATED_32BIT" != 1 ] && forced=1
  if [ $forced = 0 ] && /usr/lib/wine/wine --version >/dev/null 2>&1; then
    RUNS_32BIT=1
    RUN32=natively
    [ "$CARDFERRY_EMULATED_32BIT" = 1 ] && RUN32=emulated
    case ":$PATH:" in
      *":$WINE_SHIMS:"*) PATH=$(printf '%s' ":$PATH:" | sed "s#:$WINE_SHIMS:#:#; s#^:##; s#:\$##")
        unset WINELOADER ;;
    esac
    return 0
  fi
  RUNS_32BIT=0
  if kernel_at_least 6 7; then
    RUN32=emulated
  else
    RUN32=none
    NOT_RUN32="this kernel runs no 32-bit programs, and before Linux 6.7 a namespace of ours cannot have a binfmt_misc of its own to emulate them"
  fi
  case ":$PATH:" in *":$WINE_SHIMS:"*) return 0 ;; esac
  mkdir -p "$WINE_SHIMS"
  local shim
  for shim in wine wine-stable; do
    printf '#!/bin/sh\nexport WINELOADER=%s\nexec %s "$@"\n' "$WINE64" "$WINE64" >"$WINE_SHIMS/$shim"
    chmod +x "$WINE_SHIMS/$shim"
  done
  export WINELOADER=$WINE64 PATH=$WINE_SHIMS:$PATH
  if [ $forced = 1 ]; then
    stage "wine: the 32-bit programs run under qemu-i386 user-mode emulation (CARDFERRY_RUN32=emulated)"
  elif [ $RUN32 = emulated ]; then
    stage "wine: this kernel runs no 32-bit programs; the 32-bit programs run under qemu-i386 user-mode emulation"
  else
    stage "wine: this kernel runs no 32-bit programs; the 64-bit programs alone are run"
  fi
}

# kernel_at_least MAJOR MINOR
kernel_at_least() {
  local major minor
  IFS=. read -r major minor _ < <(uname -r)
  minor=${minor%%[!0-9]*}
  [ "$major" -gt "$1" ] || { [ "$major" -eq "$1" ] && [ "${minor:-0}" -ge "$2" ]; }
}

# The program `wine` names when our shims are not on PATH: Debian's, which
# starts a 32-bit program through Wine's 32-bit loader.
system_wine() {
  local w
  for w in $(type -a -P wine); do
    [ "$w" = "$WINE_SHIMS/wine" ] || { printf '%s\n' "$w"; return 0; }
  done
  return 1
}

# A static qemu-i386 for the 32-bit programs where the kernel runs none:
# Debian unstable's (bookworm's 7.2 is too slow for Wine's 32-bit half, whose
# regsvr32 spins under it). Fetched once per machine, through a sources list
# of our own against this machine's Debian mirror, into the user's cache
# folder, where every clone of the project finds it; never installed:
# installing it would register it in the machine's own binfmt_misc. A kept
# one is used when it runs and says the version it was fetched as; else it
# is fetched again. On failure QEMU_FAILED says why.
QEMU_DIR=${XDG_CACHE_HOME:-$HOME/.cache}/cardferry/qemu-i386
QEMU_I386=$QEMU_DIR/qemu-i386
QEMU_FAILED=
ensure_qemu_i386() {
  local lock status=0
  mkdir -p "$(dirname "$QEMU_DIR")"
  # Two clones' runs may want it at once: one fetches, the other waits.
  exec {lock}>"$QEMU_DIR.lock"
  flock "$lock"
  qemu_i386_kept || fetch_qemu_i386 || status=$?
  exec {lock}>&-
  return $status
}

qemu_i386_kept() {
  local version
  [ -x "$QEMU_I386" ] && [ -s "$QEMU_DIR/version" ] || return 1
  version=$(cat "$QEMU_DIR/version")
  "$QEMU_I386" --version 2>/dev/null | grep -qF "$version"
}

fetch_qemu_i386() {
  local apt=$QEMU_DIR/apt log=$LOGS/qemu-i386.log release uri candidate
  rm -rf "$QEMU_DIR"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$QEMU_DIR/deb"
  release=$(. /etc/os-release && printf '%s' "${VERSION_CODENAME:-}")
  # From apt's sources alone: the machine's package lists may be gone.
  uri=$(apt-get indextargets --no-release-info --format '$(REPO_URI) $(RELEASE) $(TARGET_OF)' 2>/dev/null |
        awk -v r="$release" '$2 == r && $3 == "deb" { print $1; exit }')
  if [ -z "$uri" ]; then
    QEMU_FAILED="no Debian mirror for '$release' in apt's sources to fetch qemu-i386 from"
    return 1
  fi
  printf 'Types: deb\nURIs: %s\nSuites: sid\nComponents: main\nSigned-By: %s\n' \
    "$uri" /usr/share/keyrings/debian-archive-keyring.gpg >"$apt/sid.sources"
  # Unstable's Release file is never valid for long.
  local opts=(-q -o Dir::Etc::SourceList="$apt/sid.sources" -o Dir::Etc::SourceParts=/dev/null
              -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache"
              -o APT::Architectures="$(dpkg --print-architecture)" -o Acquire::Languages=none
              -o Acquire::Check-Valid-Until=false -o APT::Sandbox::User=root)
  if ! { apt-get "${opts[@]}" update &&
         (cd "$QEMU_DIR/deb" && apt-get "${opts[@]}" download qemu-user) &&
         dpkg -x "$QEMU_DIR"/deb/qemu-user_*.deb "$QEMU_DIR/unpacked"; } >"$log" 2>&1; then
    QEMU_FAILED="could not fetch Debian unstable's qemu-user (see $log)"
    rm -rf "$QEMU_DIR"
    return 1
  fi
  # The static build has been named either way.
  for candidate in "$QEMU_DIR"/unpacked/usr/bin/qemu-i386-static "$QEMU_DIR"/unpacked/usr/bin/qemu-i386; do
    if [ -f "$candidate" ] && file -L "$candidate" | grep -Eq 'statically linked|static-pie linked'; then
      cp "$candidate" "$QEMU_I386.new" && mv "$QEMU_I386.new" "$QEMU_I386"
      break
    fi
  done
  dpkg-deb -f "$QEMU_DIR"/deb/qemu-user_*.deb Version >"$QEMU_DIR/version" 2>/dev/null || true
  rm -rf "$apt" "$QEMU_DIR/deb" "$QEMU_DIR/unpacked"
  if [ ! -x "$QEMU_I386" ]; then
    QEMU_FAILED="Debian unstable's qemu-user holds no static qemu-i386"
    return 1
  fi
  stage "qemu: qemu-i386 $(cat "$QEMU_DIR/version") from Debian unstable, in $QEMU_I386"
}

# run_emulated32 COMMAND...: COMMAND in a user, mount and PID namespace of
# its own where i386 programs run under qemu-i386 (emulated32.sh); every
# process started there, Wine's server and services too, ends with it. On a
# failure to set it up, says why on standard error.
run_emulated32() {
  if ! ensure_qemu_i386; then
    printf '!! %s\n' "$QEMU_FAILED" >&2
    return 1
  fi
  QEMU_I386=$QEMU_I386 unshare --user --map-root-user --mount --pid --fork --mount-proc --kill-child \
    "$ROOT/scripts/emulated32.sh" "$@"
}

# The machine keeps what it compiled for every clone of the project
# (ccache's cache, in the user's own cache folder): a clone's paths count
# from its root, so a new clone builds from the cache what an earlier one
# built alike.
export CCACHE_BASEDIR=$ROOT CCACHE_NOHASHDIR=1

# configure_and_build NAME [cmake options...]
configure_and_build() {
  local name=$1 launcher=(); shift
  begin_stage "build: $name"
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  # The benchmarks build trees of their own (bench/run.sh).
  logged "configure-$name" cmake -S "$ROOT" -B "$BUILD/$name" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCARDFERRY_BENCHMARKS=OFF "${launcher[@]}" "$@"
  logged "build-$name" cmake --build "$BUILD/$name" -j "$JOBS"
}

build_windows() {
  build_win64
  build_win32
}

build_win64() {
  configure_and_build win64 -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-x86_64.cmake" \
    -DCARDFERRY_WINEPREFIX="$SHARED_WINEPREFIX" -DWINE_PROGRAM="$(command -v wine)"
}

# The 32-bit tree's tests run in the emulation's prefix where they are
# emulated, through Debian's own `wine` (inside the namespace it runs 32-bit
# programs).
build_win32() {
  local wine prefix32=$SHARED_WINEPREFIX
  wine=$(command -v wine)
  [ "$RUN32" = emulated ] && prefix32=$EMULATED_WINEPREFIX
  # Under emulation every test and every discovery may take three times as long.
  local scale=1
  [ "$RUN32" = emulated ] && scale=3
  configure_and_build win32 -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" \
    -DCARDFERRY_WINEPREFIX="$prefix32" -DWINE_PROGRAM="$(system_wine || echo "$wine")" \
    -DCARDFERRY_TIME_SCALE=$scale
}

build_native() {
  configure_and_build native
  configure_and_build native-asan -DCARDFERRY_SANITIZE=ON
}

# The libFuzzer targets; their ctest run fuzzes each for a few seconds. The
# core's tests are built and run in the other native trees.
build_fuzz() {
  configure_and_build native-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCARDFERRY_FUZZ=ON \
    -DCARDFERRY_TESTS=OFF
}

# Displays for real windows: the user's, or private Xvfbs (always, with
# "private": tests never open windows on the user's screen).
XVFB_PIDS=()
export PRIVATE_DISPLAY=${PRIVATE_DISPLAY:-0}

# new_xvfb: a private Xvfb on the first free display number from :91, ready
# when this returns; its name in NEW_DISPLAY.
NEW_DISPLAY=
new_xvfb() {
  local n pid xvfb i
  for n in $(seq 91 140); do
    # A display whose server is gone (a run that was killed) is free again.
    if [ -e "/tmp/.X$n-lock" ]; then
      pid=$(tr -dc '0-9' <"/tmp/.X$n-lock" 2>/dev/null || true)
      if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then
        rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
      fi
    fi
    [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ] || continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$LOGS/xvfb-$n.log" 2>&1 &
    xvfb=$!
    for i in $(seq 50); do
      # Another run may have taken the number a moment before: then our
      # Xvfb has ended, and whoever answers is not ours.
      kill -0 "$xvfb" 2>/dev/null || break
      if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
        sleep 0.2
        kill -0 "$xvfb" 2>/dev/null || break
        XVFB_PIDS+=("$xvfb")
        NEW_DISPLAY=":$n"
        return 0
      fi
      sleep 0.1
    done
    if kill -0 "$xvfb" 2>/dev/null; then
      kill "$xvfb" 2>/dev/null || true
      tail -n 20 "$LOGS/xvfb-$n.log" >&2
      fail "Xvfb on :$n did not answer; its log is $LOGS/xvfb-$n.log"
    fi
  done
  fail "no free display number for Xvfb"
}

# ensure_display [private]: DISPLAY, the user's unless "private".
ensure_display() {
  if [ -n "${DISPLAY:-}" ] && [ "${1:-}" != private ]; then
    return
  fi
  new_xvfb
  export DISPLAY=$NEW_DISPLAY
  PRIVATE_DISPLAY=1
  stage "display: Xvfb on $DISPLAY"
}

# ensure_worker_displays N: a private display for each of N test workers,
# DISPLAY the first (scripts/wine_worker.sh).
ensure_worker_displays() {
  local displays=() i
  ensure_display private
  displays=("$DISPLAY")
  for ((i = 1; i < $1; i++)); do
    new_xvfb
    displays+=("$NEW_DISPLAY")
  done
  export CARDFERRY_WORKER_DISPLAYS="${displays[*]}"
}

# The Wine server, detached from our output, and ready when this returns (it
# answers once its socket is made). Debian's Wine gives each server a folder
# of its own under /tmp and names it in the prefix: a server started while
# another one starts would take a folder of its own too, be forgotten, and
# run for ever.
start_wineserver() {
  setsid -w wineserver -p </dev/null >/dev/null 2>&1 || true
}

# The Wine server is started once, detached from our output, and kept alive
# between test programs (a cold start costs seconds per program). Wine's own
# programs are started in their 64-bit build: the 32-bit one costs more
# where 32-bit programs are emulated, and does nothing else here.
start_wine() {
  stage "wine: prefix $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  local new=0
  [ -f "$WINEPREFIX/system.reg" ] || new=1
  start_wineserver
  setsid "$WINE64" wineboot -u </dev/null >"$LOGS/wineboot.log" 2>&1 || true
  # In the first Wine session of a new prefix no activation starts a
  # registered local server; every later session does. One restart of the
  # Wine server makes the first activation a plain one.
  if [ $new = 1 ]; then
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    start_wineserver
    setsid "$WINE64" wineboot </dev/null >>"$LOGS/wineboot.log" 2>&1 || true
  fi
  # Debian's Wine does not look in its own font folder. A copy in the prefix
  # gives the windows Wine's "MS Sans Serif", Tahoma and the title bar's
  # Marlett, with the metrics of Windows' own, instead of a Linux font.
  local fonts=$WINEPREFIX/drive_c/windows/Fonts
  if [ -d /usr/share/wine/fonts ] && [ -d "$fonts" ]; then
    cp -n /usr/share/wine/fonts/* "$fonts/" 2>/dev/null || true
  fi
  # On a private Xvfb there is no window manager: Wine then waits two seconds
  # for one at every window it shows, unless its windows are unmanaged.
  local managed=Y
  [ "$PRIVATE_DISPLAY" = 1 ] && managed=N
  setsid "$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d "$managed" /f \
    </dev/null >"$LOGS/wine-reg.log" 2>&1 || true
  hold_desktop
  register_inproc_servers
}

# Wine closes its desktop a second after the last program using it ends;
# test programs would each wait for it to start again, and one starting
# while it closes could not create its windows. The holder keeps it open.
# The emulated 32-bit programs' prefix has a holder of their own build: they
# may run before the 64-bit build is made.
hold_desktop() {
  local holder=$BUILD/win64/tests/support/desktop-holder.exe loader=$WINE64
  if [ "$CARDFERRY_EMULATED_32BIT" = 1 ]; then
    holder=$BUILD/win32/tests/support/desktop-holder.exe
    loader=wine
  fi
  if [ -f "$holder" ]; then
    (setsid "$loader" "$holder" </dev/null >/dev/null 2>&1 &)
  fi
}

# start_wine_workers N: the test workers of wine_worker.sh, once start_wine
# has made the prefix. Worker 0 is the prefix itself; workers 1 to N-1 are
# copies of it (a copy takes a fraction of a second where a new prefix takes
# many), each with a Wine server and a desktop of its own on its display of
# CARDFERRY_WORKER_DISPLAYS. WORKER_RESOURCES names the file ctest gives the
# workers out by.
WORKER_RESOURCES=
start_wine_workers() {
  local n=$1 i displays ids=()
  read -ra displays <<<"${CARDFERRY_WORKER_DISPLAYS:-$DISPLAY}"
  if [ "$n" -gt 1 ]; then
    # The server saves the registry as it ends: the copies start from it.
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    for ((i = 1; i < n; i++)); do
      rm -rf "$WINEPREFIX-$i"
      cp -a "$WINEPREFIX" "$WINEPREFIX-$i"
    done
    for ((i = 0; i < n; i++)); do
      (
        [ "$i" = 0 ] || export WINEPREFIX=$WINEPREFIX-$i
        export DISPLAY=${displays[$i]}
        start_wineserver
        hold_desktop
      )
    done
  fi
  for ((i = 0; i < n; i++)); do ids+=("{\"id\":\"$i\",\"slots\":1}"); done
  WORKER_RESOURCES=$WINEPREFIX-workers.json
  local IFS=,
  printf '{"version":{"major":1,"minor":0},"local":[{"wine":[%s]}]}\n' "${ids[*]}" >"$WORKER_RESOURCES"
}

# The Wine servers of the test workers' copies, ended with their registry.
stop_wine_workers() {
  local prefix
  for prefix in "$WINEPREFIX"-[0-9]*; do
    [ -d "$prefix" ] && WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
  done
  for prefix in "$WINEPREFIX"-[0-9]*; do
    [ -d "$prefix" ] && WINEPREFIX=$prefix wineserver -w >/dev/null 2>&1 || true
  done
}

# The stand-in as an in-process server for each build: the 64-bit DLL in the
# registry's 64-bit view by the 64-bit regsvr32, the 32-bit one in the 32-bit
# view by the 32-bit regsvr32.
register_inproc_servers() {
  local dll=$BUILD/win64/standin/postvane-standin.dll
  # The emulation's prefix serves the 32-bit programs alone, and may be
  # made while the 64-bit tree is still being built.
  if [ -f "$dll" ] && [ "$CARDFERRY_EMULATED_32BIT" = 0 ]; then
    setsid "$WINE64" regsvr32 /s "$dll" </dev/null >"$LOGS/regsvr32-64.log" 2>&1 \
      || fail "could not register the 64-bit stand-in automation server"
  fi
  dll=$BUILD/win32/standin/postvane-standin.dll
  if [ -f "$dll" ] && [ "$RUNS_32BIT" = 1 ]; then
    setsid wine regsvr32 /s "$dll" </dev/null >"$LOGS/regsvr32-32.log" 2>&1 \
      || fail "could not register the 32-bit stand-in automation server"
  fi
}

# The stand-in as a local server for clients of both bitnesses: SERVER's own
# /RegServer, and no InprocServer32 in either registry view (COM takes an
# in-process server first).
STANDIN_CLASS_KEY='HKCR\CLSID\{F4597127-8B84-490E-8B14-81C58E105228}'
use_local_server() {
  "$WINE64" reg delete "$STANDIN_CLASS_KEY\InprocServer32" /f </dev/null >/dev/null 2>&1 || true
  wine reg delete "$STANDIN_CLASS_KEY\InprocServer32" /f </dev/null >/dev/null 2>&1 || true
  setsid wine "$1" /RegServer </dev/null >"$LOGS/regserver.log" 2>&1 \
    || fail "could not register the local server $1"
}

# new_wine_prefix: the prefix made anew, as a user's first start of Wine
# would find it, with the stand-in registered again.
new_wine_prefix() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
  start_wine
}

# restore_inproc_servers SERVER: SERVER's /UnregServer, and the DLLs again.
restore_inproc_servers() {
  setsid wine "$1" /UnregServer </dev/null >"$LOGS/unregserver.log" 2>&1 || true
  register_inproc_servers
}

# restart_wine: a new Wine server for the prefix, e.g. after a server program
# died (Wine keeps a dead server's class registered until it restarts).
restart_wine() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  start_wine
}

# The Wine server saves the registry as it ends: waited for, for a namespace
# of the emulation ends every process left in it at once.
stop_wine() {
  stop_wine_workers
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  stop_displays
}

# The private displays this shell started.
stop_displays() {
  if [ ${#XVFB_PIDS[@]} -gt 0 ]; then
    kill "${XVFB_PIDS[@]}" 2>/dev/null || true
    XVFB_PIDS=()
  fi
}

choose_wine_loader
