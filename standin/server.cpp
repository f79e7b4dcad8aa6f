// The in-process server: DLL entry points, the class factory and the
// registration of the ProgID BrennicWorkmeshSession with InprocServer32.
#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <string>

#include "standin/context.h"
#include "standin/dispatch.h"
#include "standin/objects.h"
#include "standin/registration.h"
#include "standin/standin_api.h"

namespace {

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
  if (clsid != standin::kSessionClsid) return CLASS_E_CLASSNOTAVAILABLE;
  return gFactory.QueryInterface(iid, object);
}

STDAPI DllCanUnloadNow() {
  return standin::LiveObjects() == 0 && InterlockedCompareExchange(&gLocks, 0, 0) == 0 ? S_OK
                                                                                       : S_FALSE;
}

// In the registry view of this DLL's own bitness, as its regsvr32 runs.
STDAPI DllRegisterServer() {
  wchar_t path[MAX_PATH * 4];
  DWORD length = GetModuleFileNameW(gModule, path, MAX_PATH * 4);
  if (length == 0 || length >= MAX_PATH * 4) return SELFREG_E_CLASS;
  return standin::RegisterInprocServer(std::wstring(path, length), 0) ? S_OK : SELFREG_E_CLASS;
}

STDAPI DllUnregisterServer() { return standin::RemoveRegistration(0) ? S_OK : SELFREG_E_CLASS; }

extern "C" LONG WINAPI StandinLiveObjects(void) { return standin::LiveObjects(); }
