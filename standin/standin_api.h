// What a test may know of the stand-in automation server: how it is named
// and how to ask it how many of its objects are alive. Nothing else of the
// server is visible outside it.
#pragma once

#include <windows.h>

#define STANDIN_PROGID L"BrennicWorkmeshSession"
#define STANDIN_CLSID_TEXT L"{F4597127-8B84-490E-8B14-81C58E105228}"
#define STANDIN_DLL_NAME "postvane-standin.dll"

// Exported by the DLL: the session, account, books, book, entries, entry and
// fields objects alive in this process.
extern "C" LONG WINAPI StandinLiveObjects(void);
typedef LONG(WINAPI* StandinLiveObjectsFn)(void);
