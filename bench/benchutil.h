// What the Windows benchmarks share.
#pragma once
#include <windows.h>

#include "standin/standin_api.h"

// The processor time this process has used so far, user and system.
inline double ProcessorSeconds() {
  FILETIME created, ended, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
  auto seconds = [](const FILETIME& t) {
    return ((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

// Where this process reaches the stand-in: "in-process" when its DLL is
// loaded here, "local" when it is not (COM then went to the local server).
// The benchmarks print it, so that a figure never passes for the other kind.
inline const char* StandinServerKind() {
  return GetModuleHandleA(STANDIN_DLL_NAME) ? "in-process" : "local";
}
