// The in-process server: DLL entry points, the class factory and the
// registration of the ProgID BrennicWorkmeshSession.
#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <string>

#include "standin/context.h"
#include "standin/dispatch.h"
#include "standin/objects.h"
#include "standin/standin_api.h"

namespace {

// {F4597127-8B84-490E-8B14-81C58E105228}, the text of STANDIN_CLSID_TEXT.
const CLSID kSessionClsid = {
    0xF4597127, 0x8B84, 0x490E, {0x8B, 0x14, 0x81, 0xC5, 0x8E, 0x10, 0x52, 0x28}};
const wchar_t kDescription[] = L"Postvane automation session (stand-in)";

HMODULE gModule = nullptr;
LONG gLocks = 0;  // LockServer and class factory references

class SessionFactory : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *object = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // One static factory: its references only keep the module loaded.
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&gLocks) + 1; }
  ULONG STDMETHODCALLTYPE Release() override { return InterlockedDecrement(&gLocks) + 1; }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (object) *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return standin::CreateSession(iid, object);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock)
      InterlockedIncrement(&gLocks);
    else
      InterlockedDecrement(&gLocks);
    return S_OK;
  }
};

SessionFactory gFactory;

bool SetValue(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY handle;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                      nullptr) != ERROR_SUCCESS)
    return false;
  LONG status = RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                               static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(handle);
  return status == ERROR_SUCCESS;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    gModule = instance;
    DisableThreadLibraryCalls(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    // So that a test can read, after this process has ended, whether its
    // client released every reference it took.
    standin::JournalDetach(standin::LiveObjects());
  }
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (clsid != kSessionClsid) return CLASS_E_CLASSNOTAVAILABLE;
  return gFactory.QueryInterface(iid, object);
}

STDAPI DllCanUnloadNow() {
  return standin::LiveObjects() == 0 && InterlockedCompareExchange(&gLocks, 0, 0) == 0 ? S_OK
                                                                                       : S_FALSE;
}

// Under HKEY_CLASSES_ROOT itself: Wine's CLSIDFromProgID does not look in
// HKCU\Software\Classes.
STDAPI DllRegisterServer() {
  wchar_t path[MAX_PATH * 4];
  DWORD length = GetModuleFileNameW(gModule, path, MAX_PATH * 4);
  if (length == 0 || length >= MAX_PATH * 4) return SELFREG_E_CLASS;
  const std::wstring clsidKey = std::wstring(L"CLSID\\") + STANDIN_CLSID_TEXT;
  bool ok = SetValue(STANDIN_PROGID, nullptr, kDescription) &&
            SetValue(std::wstring(STANDIN_PROGID) + L"\\CLSID", nullptr, STANDIN_CLSID_TEXT) &&
            SetValue(clsidKey, nullptr, kDescription) &&
            SetValue(clsidKey + L"\\ProgID", nullptr, STANDIN_PROGID) &&
            SetValue(clsidKey + L"\\InprocServer32", nullptr, std::wstring(path, length)) &&
            SetValue(clsidKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment");
  return ok ? S_OK : SELFREG_E_CLASS;
}

STDAPI DllUnregisterServer() {
  const std::wstring clsidKey = std::wstring(L"CLSID\\") + STANDIN_CLSID_TEXT;
  LONG a = RegDeleteTreeW(HKEY_CLASSES_ROOT, STANDIN_PROGID);
  LONG b = RegDeleteTreeW(HKEY_CLASSES_ROOT, clsidKey.c_str());
  bool ok = (a == ERROR_SUCCESS || a == ERROR_FILE_NOT_FOUND) &&
            (b == ERROR_SUCCESS || b == ERROR_FILE_NOT_FOUND);
  return ok ? S_OK : SELFREG_E_CLASS;
}

extern "C" LONG WINAPI StandinLiveObjects(void) { return standin::LiveObjects(); }
