// The local server: the sessions of the DLL, served from a program of their
// own. COM starts it with -Embedding; it ends when the last of its objects
// is released and no client holds it with LockServer. /RegServer and
// /UnregServer write and remove its LocalServer32 registration, in both
// registry views: a program serves clients of either bitness.
#include <windows.h>
#include <ole2.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "standin/context.h"
#include "standin/dispatch.h"
#include "standin/environment.h"
#include "standin/journal.h"
#include "standin/objects.h"
#include "standin/registration.h"

namespace {

const wchar_t kUsage[] =
    L"usage: postvane-standin-server /RegServer | /UnregServer | -Embedding\n";
const REGSAM kViews[] = {KEY_WOW64_64KEY, KEY_WOW64_32KEY};
// Posted to the main thread when the server may have nothing left to serve.
const UINT kMayEnd = WM_APP + 1;

DWORD gMainThread = 0;
LONG gLocks = 0;  // LockServer

void MayEnd() { PostThreadMessageW(gMainThread, kMayEnd, 0, 0); }

bool Idle() { return standin::LiveObjects() == 0 && InterlockedCompareExchange(&gLocks, 0, 0) == 0; }

class SessionFactory : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *object = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // One static factory; by COM's rule for local servers, references to it
  // do not keep the program running (LockServer does).
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (object) *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return standin::CreateSession(iid, object);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock)
      InterlockedIncrement(&gLocks);
    else if (InterlockedDecrement(&gLocks) == 0)
      MayEnd();
    return S_OK;
  }
};

SessionFactory gFactory;

// {"event":"server","pid":N} in the journal, so that a test knows which
// process serves it.
void JournalStart() {
  std::wstring path = standin::EnvironmentText(L"POSTVANE_JOURNAL");
  if (path.empty()) return;
  std::shared_ptr<standin::Journal> journal = standin::Journal::Open(path);
  if (journal)
    journal->Write("{\"event\":\"server\",\"pid\":" + std::to_string(GetCurrentProcessId()) + "}");
}

// A server whose client never made an object, or died holding only the
// class, ends after this long with nothing to serve.
const UINT kIdleCheckMs = 30000;

int Serve() {
  // Started by COM, the program has no use for its starter's console or
  // pipes, and holding them would keep the starter's pipes open.
  for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    HANDLE handle = GetStdHandle(which);
    if (handle && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    SetStdHandle(which, nullptr);
  }
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
  gMainThread = GetCurrentThreadId();
  MSG message;
  PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // the thread's queue
  standin::OnLastObjectGone(MayEnd);
  JournalStart();
  DWORD cookie = 0;
  HRESULT hr = CoRegisterClassObject(standin::kSessionClsid, &gFactory, CLSCTX_LOCAL_SERVER,
                                     REGCLS_MULTIPLEUSE, &cookie);
  if (FAILED(hr)) {
    CoUninitialize();
    return 1;
  }
  SetTimer(nullptr, 0, kIdleCheckMs, nullptr);
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (!message.hwnd && (message.message == kMayEnd || message.message == WM_TIMER)) {
      if (Idle()) break;
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  CoRevokeClassObject(cookie);
  standin::JournalDetach(standin::LiveObjects());
  CoUninitialize();
  return 0;
}

bool IsSwitch(const wchar_t* arg, const wchar_t* name) {
  return (arg[0] == L'/' || arg[0] == L'-') && _wcsicmp(arg + 1, name) == 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && IsSwitch(argv[1], L"Embedding")) return Serve();
  if (argc == 2 && (IsSwitch(argv[1], L"RegServer") || IsSwitch(argv[1], L"UnregServer"))) {
    wchar_t path[MAX_PATH * 4];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    if (length == 0 || length >= MAX_PATH * 4) return 1;
    bool registering = IsSwitch(argv[1], L"RegServer");
    bool ok = true;
    for (REGSAM view : kViews)
      ok = (registering ? standin::RegisterLocalServer(std::wstring(path, length), view)
                        : standin::RemoveLocalServer(view)) &&
           ok;
    return ok ? 0 : 1;
  }
  std::fputws(kUsage, stderr);
  return 2;
}
