set(CMAKE_C_COMPILER   ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# One self-contained file per program: no libgcc, libstdc++ or winpthread DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# ctest runs the Windows test programs under Wine, the 64-bit and the 32-bit
# ones alike (Wine's 32-bit half is Debian's wine32:i386), in the prefix
# CARDFERRY_WINEPREFIX: by default the build tree's own; the scripts give both
# trees one 64-bit prefix, which holds both views of the registry. Tests that
# run side by side each run in the prefix and on the display of their worker
# (scripts/wine_worker.sh).
# C.UTF-8 gives Wine the ANSI code page 1252; LC_ALL as well, as a user's own
# LC_ALL would win over LANG. No Mono or Gecko installer dialogs: Wine reads
# "mscoree,mshtml=" as "mscoree=;mshtml=", and CMake would split at a semicolon.
set(CARDFERRY_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "Wine prefix for the tests")
find_program(WINE_PROGRAM wine REQUIRED)
set(CARDFERRY_WINE_ENV env WINEPREFIX=${CARDFERRY_WINEPREFIX} WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml=)
set(CARDFERRY_WINE_WORKER sh ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine_worker.sh ${WINE_PROGRAM})
set(CMAKE_CROSSCOMPILING_EMULATOR ${CARDFERRY_WINE_ENV} LANG=C.UTF-8 LC_ALL=C.UTF-8 ${CARDFERRY_WINE_WORKER})
# For a test program that runs in a locale of its own choosing, set by LC_ALL
# in the test's environment.
set(CARDFERRY_WINE_IN_TEST_LOCALE ${CARDFERRY_WINE_ENV} LANG=C.UTF-8 ${CARDFERRY_WINE_WORKER})
