// The registry entries of the session class under HKEY_CLASSES_ROOT: the
// ProgID BrennicWorkmeshSession, its CLSID, and the server that COM starts
// or loads for it.
#pragma once

#include <windows.h>

#include <string>

namespace standin {

// {F4597127-8B84-490E-8B14-81C58E105228}, the text of STANDIN_CLSID_TEXT.
extern const CLSID kSessionClsid;

// `view` is 0 for this process's own view of the registry, or
// KEY_WOW64_64KEY / KEY_WOW64_32KEY for the 64-bit or the 32-bit one.

// The ProgID, the CLSID and InprocServer32 (apartment-threaded) for the DLL.
bool RegisterInprocServer(const std::wstring& dllPath, REGSAM view);
// The ProgID, the CLSID and LocalServer32 for the server program.
bool RegisterLocalServer(const std::wstring& exePath, REGSAM view);
// Removes the ProgID and the CLSID with everything under them.
bool RemoveRegistration(REGSAM view);
// Removes LocalServer32 only; the ProgID and the CLSID too when no
// InprocServer32 is left under it.
bool RemoveLocalServer(REGSAM view);

}  // namespace standin
